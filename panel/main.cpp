// SPDX-License-Identifier: MIT
// The demo's panel: a window of its own, beside the program under demo, that acts as the
// emulated mouse and its user through the emulator's control channel: plug and unplug each
// link, press the DPI button, set the battery level and charging, and list the reports the
// mouse received with what each set. A separate process, so that the program under demo is
// the real one.
//
//   varok-panel [--socket PATH] [--beside WxH]
//                                         the window; beside a window of W x H pixels centred
//                                         on the screen, as the program's is
//   varok-panel [--socket PATH] --ask CMD one command of the channel, its answer on standard
//                                         output; exit 0 on "ok", 1 on "error", 2 when no
//                                         emulated mouse answered
// PATH defaults to $VAROK_EMU_CONTROL, the variable that tells the preloaded emulator where to
// listen.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/control_client.h"
#include "panel/placement.h"

namespace {

// Drives the emulated mouse over its control socket, either with one command whose answer is
// printed or from a window of controls. The window keeps two connections: commands and their
// answers use one, while the other watches, and a socket notifier hands its event lines to
// OnEvents. A control the user changes becomes a command through Send. Refresh, run after a DPI
// press or an event, reads the state back into the controls with their signals blocked, so that
// showing a state does not send it again. When Connect, Send or OnEvents finds a connection gone,
// Disable greys out the controls and the status line says why.
constexpr int kReportRows = 64;

// Indexed like panel::kRoutes, so both must keep the same order. The letter after each & is the
// Alt shortcut, and it must differ from those of the DPI button, the battery label and the
// charging box.
const char* const kLinkLabels[panel::kRoutes.size()] = {"&Cable", "2.4 GHz &receiver",
                                                        "&4K receiver", "&Bluetooth"};

// Both a failed connection and a failed Ask give 2. An "error" answer is still an answer: it goes
// to standard output and gives 1.
int AskOnce(const std::string& socket, const std::string& command) {
    panel::ControlClient client;
    if (!client.Connect(socket)) {
        std::fprintf(stderr, "varok-panel: no emulated mouse at %s: %s\n", socket.c_str(),
                     client.Error().c_str());
        return 2;
    }
    std::vector<std::string> rows;
    const std::optional<std::string> answer = client.Ask(command, &rows);
    if (!answer) {
        std::fprintf(stderr, "varok-panel: %s\n", client.Error().c_str());
        return 2;
    }
    std::printf("%s\n", answer->c_str());
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    return answer->starts_with("ok") ? 0 : 1;
}

class PanelWindow : public QWidget {
  public:
    // The widgets are built and wired first and Connect runs last, because it fills them, or
    // disables them and writes to status_ when it fails.
    explicit PanelWindow(std::string socket) : socket_(std::move(socket)) {
        setWindowTitle("Varok emulated mouse");
        auto* top = new QVBoxLayout(this);

        auto* links = new QGroupBox("Links", this);
        auto* linkGrid = new QGridLayout(links);
        for (std::size_t i = 0; i < panel::kRoutes.size(); ++i) {
            links_[i] = new QCheckBox(kLinkLabels[i], links);
            links_[i]->setToolTip("Checked: plugged in");
            linkGrid->addWidget(links_[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
            // `i` is captured by value, so each box keeps its own route: ticking the second box
            // sends "plug receiver", unticking it "unplug receiver".
            connect(links_[i], &QCheckBox::toggled, this, [this, i](bool on) {
                Send(std::string(on ? "plug " : "unplug ") + panel::kRoutes[i]);
            });
        }
        top->addWidget(links);

        auto* mouse = new QGroupBox("Mouse", this);
        auto* grid = new QGridLayout(mouse);
        auto* dpi = new QPushButton("Press the &DPI button", mouse);
        stage_ = new QLabel(mouse);
        grid->addWidget(dpi, 0, 0);
        grid->addWidget(stage_, 0, 1, 1, 2);
        connect(dpi, &QPushButton::clicked, this, [this] {
            // Any other answer leaves the stage label as it is; Send has already shown an error or
            // disabled the panel.
            if (const auto answer = Send("dpi"); answer && answer->starts_with("ok stage "))
                Refresh();
        });

        auto* batteryLabel = new QLabel("Battery &level", mouse);
        slider_ = new QSlider(Qt::Horizontal, mouse);
        slider_->setRange(1, 100);
        slider_->setTracking(false);  // one battery report on release, not one per pixel
        level_ = new QSpinBox(mouse);
        level_->setRange(1, 100);
        level_->setSuffix(" %");
        level_->setKeyboardTracking(false);  // sent on Enter, not on every digit
        batteryLabel->setBuddy(level_);
        charging_ = new QCheckBox("C&harging", mouse);
        grid->addWidget(batteryLabel, 1, 0);
        grid->addWidget(level_, 1, 1);
        grid->addWidget(charging_, 1, 2);
        grid->addWidget(slider_, 2, 0, 1, 3);
        // The slider sends nothing itself. It sets the spin box, whose valueChanged is the one
        // place from which a new level goes out, so a drag released at 80 sends one command; a
        // release at the old level changes nothing and sends nothing.
        connect(slider_, &QSlider::valueChanged, level_, &QSpinBox::setValue);
        connect(level_, &QSpinBox::valueChanged, this, [this](int v) {
            // Without the blocker a level typed in the box would come back through the slider's
            // own valueChanged.
            const QSignalBlocker quiet(slider_);
            slider_->setValue(v);
            SendBattery();
        });
        connect(charging_, &QCheckBox::toggled, this, [this] { SendBattery(); });
        top->addWidget(mouse);

        auto* reportsBox = new QGroupBox("Reports the mouse received, newest first", this);
        auto* reportsLayout = new QVBoxLayout(reportsBox);
        reports_ = new QTreeWidget(reportsBox);
        reports_->setColumnCount(3);
        reports_->setHeaderLabels({"#", "Route", "What it set"});
        reports_->setRootIsDecorated(false);
        reports_->setUniformRowHeights(true);
        reports_->header()->setStretchLastSection(true);
        reports_->setColumnWidth(0, 56);
        reports_->setColumnWidth(1, 90);
        reports_->setMinimumHeight(220);
        reportsLayout->addWidget(reports_);
        top->addWidget(reportsBox, 1);

        status_ = new QLabel(this);
        status_->setWordWrap(true);
        top->addWidget(status_);
        resize(460, 560);

        Connect();
    }

  private:
    void Connect() {
        // The || stops at the first failure, so whether commands_ is connected tells below which
        // client holds the error to show.
        if (!commands_.Connect(socket_) || !watch_.Connect(socket_) || !watch_.Watch()) {
            Disable(QString("No emulated mouse at %1 (%2). Start the demo with scripts/demo.")
                        .arg(QString::fromStdString(socket_),
                             QString::fromStdString(commands_.Connected() ? watch_.Error()
                                                                          : commands_.Error())));
            return;
        }
        // Events arrive as they happen; nothing here wakes on a timer.
        notifier_ = new QSocketNotifier(watch_.Fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { OnEvents(); });
        std::vector<std::string> rows;
        // The watch is already on here, so a report that arrives while this answer is read is
        // still announced as an event. Each row goes in at the top, so the last row of the answer
        // ends up first in the list.
        if (commands_.Ask("reports " + std::to_string(kReportRows), &rows))
            for (const std::string& row : rows) AddReport(row);
        Refresh();
        status_->setText(
            QString("Connected to the emulated mouse at %1.").arg(QString::fromStdString(socket_)));
    }

    // findChildren also returns the widgets inside the group boxes, but not the window itself.
    // status_ stays enabled so that the reason is not greyed out.
    void Disable(const QString& why) {
        for (QWidget* w : findChildren<QWidget*>())
            if (w != status_) w->setEnabled(false);
        status_->setText(why);
    }

    // Runs on the UI thread and waits for the answer, up to Ask's default of 3000 ms. nullopt
    // means that the connection is closed and the panel already disabled; an "error" answer is
    // shown in the status line and returned.
    std::optional<std::string> Send(const std::string& command) {
        const std::optional<std::string> answer = commands_.Ask(command);
        if (!answer) {
            Disable(QString("The emulated mouse went away: %1.")
                        .arg(QString::fromStdString(commands_.Error())));
        } else if (!answer->starts_with("ok")) {
            status_->setText(QString::fromStdString(*answer));
        }
        return answer;
    }

    // Level and charging travel in one command, so a change of either sends both: 80 % with the
    // box ticked gives "battery 80 1".
    void SendBattery() {
        if (refreshing_) return;
        Send("battery " + std::to_string(level_->value()) + (charging_->isChecked() ? " 1" : " 0"));
    }

    // Shows what the emulated mouse holds now, without sending anything back.
    void Refresh() {
        const std::optional<std::string> answer = commands_.Ask("state");
        const auto state = answer ? panel::ControlClient::ParseState(*answer) : std::nullopt;
        // No answer, or one that does not parse, leaves the controls showing the last known state.
        if (!state) return;
        refreshing_ = true;
        for (std::size_t i = 0; i < links_.size(); ++i) {
            // The link boxes send from their own toggled handler, which does not look at
            // refreshing_, so the blocker is what keeps this from plugging or unplugging a link.
            const QSignalBlocker quiet(links_[i]);
            links_[i]->setChecked(state->plugged[i]);
        }
        {
            const QSignalBlocker quietSlider(slider_), quietLevel(level_);
            // A level the user may be typing is not overwritten. The slider then follows the box
            // rather than the state, so the two stay equal.
            if (!level_->hasFocus()) level_->setValue(state->battery);
            slider_->setValue(level_->value());
        }
        {
            const QSignalBlocker quiet(charging_);
            charging_->setChecked(state->charging);
        }
        // Stages count from 1 and the list from 0: stage 3 reads stageDpi[2]. A stage outside the
        // list shows 0 DPI.
        const int index = state->stage - 1;
        const int dpi = index >= 0 && index < static_cast<int>(state->stageDpi.size())
                            ? state->stageDpi[static_cast<std::size_t>(index)]
                            : 0;
        stage_->setText(QString("DPI stage %1: %2 DPI").arg(state->stage).arg(dpi));
        refreshing_ = false;
    }

    // Takes rows of the "reports" answer and "report" events alike; a line that does not parse is
    // skipped.
    void AddReport(const std::string& line) {
        const auto row = panel::ControlClient::ParseReport(line);
        if (!row) return;
        auto* item =
            new QTreeWidgetItem({QString::number(row->sequence), QString::fromStdString(row->route),
                                 QString::fromStdString(row->meaning)});
        const QString tip = QString::fromStdString(row->meaning + "\n" + row->hex);
        for (int c = 0; c < 3; ++c) item->setToolTip(c, tip);
        reports_->insertTopLevelItem(0, item);
        // The oldest rows are at the bottom, so the 65th report pushes out the last one.
        // takeTopLevelItem gives up ownership, hence the delete.
        while (reports_->topLevelItemCount() > kReportRows)
            delete reports_->takeTopLevelItem(reports_->topLevelItemCount() - 1);
    }

    void OnEvents() {
        std::vector<std::string> lines;
        const bool open = watch_.ReadEvents(lines);
        // Lines are handled before `open` is looked at, so reports that came just before the
        // channel closed are still listed.
        for (const std::string& line : lines)
            if (line.starts_with("report\t")) AddReport(line);
        if (!open) {
            // A closed socket stays readable, so the notifier would otherwise fire again and
            // again.
            notifier_->setEnabled(false);
            Disable("The program under demo ended; its emulated mouse went with it.");
            return;
        }
        // One Refresh serves the whole batch, and events other than reports cause it too.
        if (!lines.empty()) Refresh();
    }

    std::string socket_;
    panel::ControlClient commands_;
    panel::ControlClient watch_;
    QSocketNotifier* notifier_ = nullptr;
    std::array<QCheckBox*, panel::kRoutes.size()> links_{};
    QLabel* stage_ = nullptr;
    QSlider* slider_ = nullptr;
    QSpinBox* level_ = nullptr;
    QCheckBox* charging_ = nullptr;
    QTreeWidget* reports_ = nullptr;
    QLabel* status_ = nullptr;
    // True only while Refresh fills the controls; SendBattery then returns at once.
    bool refreshing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* fromEnv = std::getenv("VAROK_EMU_CONTROL");
    std::string socket = fromEnv != nullptr ? fromEnv : "";
    std::string ask;
    bool asking = false;
    int besideWidth = 0, besideHeight = 0;
    for (int i = 1; i < argc; ++i) {
        const bool valued = std::strcmp(argv[i], "--socket") == 0 ||
                            std::strcmp(argv[i], "--ask") == 0 ||
                            std::strcmp(argv[i], "--beside") == 0;
        // A value that starts with '-' is refused, so that in "--ask --socket" the second option
        // is not taken for the command.
        if (valued && (i + 1 >= argc || argv[i + 1][0] == '\0' || argv[i + 1][0] == '-')) {
            std::fprintf(stderr, "varok-panel: %s needs a value\n", argv[i]);
            return 2;
        }
        if (std::strcmp(argv[i], "--socket") == 0) {
            socket = argv[++i];
        } else if (std::strcmp(argv[i], "--ask") == 0) {
            ask = argv[++i];
            asking = true;
        } else if (std::strcmp(argv[i], "--beside") == 0) {
            char end = 0;
            // The %c catches trailing text: "900x600" converts two fields and passes, "900x600px"
            // converts three and "900" one, and both are refused.
            if (std::sscanf(argv[++i], "%dx%d%c", &besideWidth, &besideHeight, &end) != 2 ||
                besideWidth <= 0 || besideHeight <= 0) {
                std::fprintf(stderr, "varok-panel: --beside takes WIDTHxHEIGHT, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: varok-panel [--socket PATH] [--beside WxH] [--ask COMMAND]\n"
                "PATH: the emulated mouse's control socket (default $VAROK_EMU_CONTROL)\n"
                "WxH: the size of the program's window, which is centred on the screen; the\n"
                "panel starts beside it\n");
            return 0;
        }  // anything else is Qt's (-platform, -display)
    }
    if (socket.empty()) {
        std::fprintf(stderr, "varok-panel: set VAROK_EMU_CONTROL or give --socket PATH\n");
        return 2;
    }
    // Comes before QApplication, so --ask works without a display.
    if (asking) return AskOnce(socket, ask);

    QApplication app(argc, argv);
    PanelWindow window(socket);
    // besideWidth is above 0 only when --beside was given; otherwise the window's place is left to
    // the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen();
        screen != nullptr && besideWidth > 0) {
        const QRect work = screen->availableGeometry();
        // With a 1920 x 1040 work area at 0,0, a 1000 x 700 program window spans x 460 to 1460. A
        // 460 x 560 panel would start at 1468 and end at 1928, past the edge, so it moves back to
        // x 1460, with y 170.
        const panel::Position at =
            panel::PlaceBeside({work.x(), work.y(), work.width(), work.height()}, besideWidth,
                               besideHeight, window.width(), window.height());
        window.move(at.x, at.y);
    }
    window.show();
    return app.exec();
}
