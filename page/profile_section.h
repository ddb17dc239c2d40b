// SPDX-License-Identifier: MIT
// The profiles section of the device page: the list of the hub's profiles and the buttons that
// select, add, delete, rename, import, export and restore them. The list always shows the
// hub's list, with the current profile selected. UI thread only.
#pragma once

#include <cstddef>

#include "page/page_context.h"

namespace page {

class ProfileSection {
  public:
    explicit ProfileSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // One row per profile, the current one selected without a notification.
    void FillProfileList() const;

    // Makes profile `index` current and the list show it, loads the page from it and asks for
    // an apply, which writes it to the mouse in full and saves the store.
    void Choose(std::size_t index) const;

  private:
    void AppendRow(const std::u16string& name) const;
    void Add() const;
    void Delete() const;
    void Rename() const;
    void Import() const;
    void Export() const;
    void Restore() const;

    const PageContext& ctx_;
};

}  // namespace page
