// SPDX-License-Identifier: MIT
#include "ui/qt/desktop_identity.h"

#include <QGuiApplication>
#include <QString>

#include "os/product.h"

namespace ui::qt {

DesktopIdentity::DesktopIdentity(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        strings_.emplace_back(argv[i]);
        if (i == 0) {
            strings_.emplace_back("-name");
            strings_.emplace_back(os::kDesktopEntryId);
        }
    }
    for (std::string& s : strings_) argv_.push_back(s.data());
    argc_ = static_cast<int>(argv_.size());
    argv_.push_back(nullptr);
}

void DesktopIdentity::Apply() {
    // The application name stays the program's: screen readers announce it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(os::kDesktopEntryId));
}

}  // namespace ui::qt
