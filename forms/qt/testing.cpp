// SPDX-License-Identifier: MIT
// The test driver on Qt: Qt Test's simulated input, the widgets read directly, and copies of
// the test program started and ended with POSIX calls (Linux).

#include "forms/driver.h"

#include "forms/qt/child.h"
#include "forms/qt/qt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <utility>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace forms::testing {

namespace {
Qt::Key QtKey(uint16_t key)
{
    const int vk = key & 0xFF;
    if (vk >= 0x70 && vk <= 0x7B)
        return Qt::Key(Qt::Key_F1 + (vk - 0x70));
    if (vk == VK_RETURN)
        return Qt::Key_Return;
    if (vk == KeyTab)
        return Qt::Key_Tab;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return Qt::Key(vk);
    qFatal("PressKey: no Qt key for the key code %#x", vk);
}

uint32_t RgbOf(const QColor& colour) { return colour.rgb() & 0xFFFFFF; }

QMenuBar* MenuBarOf(const TForm* form) { return form->Handle()->findChild<QMenuBar*>(); }

// The name of the environment variable that carries a copy's task.
constexpr char TaskVariable[] = "FORMS_TESTING_TASK";
} // namespace

void Click(TControl* control) { QTest::mouseClick(control->Handle(), Qt::LeftButton); }

// Through the window, which gives it to the widget under that point.
void ClickAt(TForm* form, int x, int y)
{
    QWidget* client = form->ClientHandle();
    QWidget* top = client->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, client->mapTo(top, QPoint(x, y)));
}

void Choose(TMenuItem* item) { item->Action()->trigger(); }

void PressKey(TControl* target, uint16_t key)
{
    QTest::keyClick(target->Handle(), QtKey(key), key & scAlt ? Qt::AltModifier : Qt::NoModifier);
}

void Type(TEdit* edit, const String& text)
{
    // One key event for each UTF-16 unit: a character outside the basic plane comes as its
    // two halves, as Windows delivers it too.
    for (QChar c : Text(text))
        QTest::sendKeyEvent(QTest::Click, edit->Handle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void Paste(TEdit* edit, const String& text)
{
    QGuiApplication::clipboard()->setText(Text(text));
    QTest::keyClick(edit->Handle(), Qt::Key_V, Qt::ControlModifier);
}

void RequestClose(TForm* form) { form->Handle()->close(); }

int RunMessageLoop(const std::function<void()>& first, int limitMs)
{
    QTimer::singleShot(0, first);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(limitMs);
    return QCoreApplication::exec();
}

bool UnderWine() { return false; }

bool WaitFor(const std::function<bool()>& condition, int limitMs) { return QTest::qWaitFor(condition, limitMs); }

bool ShownEnabled(const TControl* control) { return control->Handle()->isEnabled(); }

bool Focused(const TControl* control) { return control->Handle()->window()->focusWidget() == control->Handle(); }

namespace native {

Bounds ShownBounds(const TControl* control)
{
    const QRect r = control->Handle()->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool Showing(const TControl* control) { return control->Handle()->isVisible(); }

bool ShowsWithWindow(const TControl* control) { return !control->Handle()->isHidden(); }

bool PlacedOn(const TControl* control, const TForm* form)
{
    const QWidget* client = form->ClientHandle(); // first: asking for it makes the window
    return control->Handle()->parentWidget() == client;
}

String ShownText(const TControl* control)
{
    const QWidget* widget = control->Handle();
    if (widget->isWindow())
        return widget->windowTitle().toStdString();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().toStdString();
    return {};
}

// Siblings are stacked in the order of their parent's children: a later one lies above.
bool StackedAbove(const TControl* upper, const TControl* lower)
{
    QWidget* parent = upper->Handle()->parentWidget();
    if (!parent || parent != lower->Handle()->parentWidget())
        return false;
    const QObjectList& children = parent->children();
    return children.indexOf(upper->Handle()) > children.indexOf(lower->Handle());
}

} // namespace native

FontLook ShownFont(const TControl* control)
{
    const QFont font = Graphic(control) ? ToQFont(*control->Font()) : control->Handle()->font();
    return {font.pixelSize(), font.bold()};
}

// As the layer draws a label's text: within its width, wrapping at word boundaries where the
// label wraps.
int TextHeight(const TLabel* label)
{
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->WordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(ToQFont(*label->Font()))
        .boundingRect(QRect(0, 0, label->WordWrap() ? label->Width() : 0, 0), flags, Text(label->DisplayedText()))
        .height();
}

int LineHeight(const TLabel* label) { return QFontMetrics(ToQFont(*label->Font())).lineSpacing(); }

uint32_t Rgb(TColor colour)
{
    const QPalette palette = QApplication::palette();
    switch (colour) {
    case clBtnFace: return RgbOf(palette.color(QPalette::Window));
    case clWindow: return RgbOf(palette.color(QPalette::Base));
    case clWindowText: return RgbOf(palette.color(QPalette::WindowText));
    default: return uint32_t(colour & 0xFF) << 16 | uint32_t(colour & 0xFF00) | uint32_t(colour >> 16 & 0xFF);
    }
}

// The colour the widget is told to draw its text in; a label's, the layer draws it in.
uint32_t ShownTextColour(const TControl* control)
{
    if (Graphic(control))
        return RgbOf(ToQColor(control->Font()->Color()));
    const QWidget* widget = control->Handle();
    return RgbOf(widget->palette().color(widget->foregroundRole()));
}

uint32_t ShownBackground(const TForm* form)
{
    const QWidget* client = form->ClientHandle();
    return RgbOf(client->palette().color(client->backgroundRole()));
}

// The window's client area drawn with everything in it, cut to the control's place.
// What the window's surface holds there once the program has drawn what it was due to draw:
// nothing is drawn anew for the reading, so a part left undrawn shows as it was.
Pixels ShownPixels(const TControl* control)
{
    QCoreApplication::processEvents(); // the updates asked for are drawn
    const QWidget* widget = control->Handle();
    const QWidget* parent = Graphic(control) ? control->Parent()->ClientHandle() : widget->parentWidget();
    QRect area = Graphic(control) ? QRect(control->Left(), control->Top(), control->Width(), control->Height())
                                  : widget->geometry();
    if (widget && widget->isWindow()) {
        parent = static_cast<const TForm*>(control)->ClientHandle();
        area = parent->rect();
    }
    QWidget* top = parent->window();
    const QPoint origin = parent->mapTo(top, area.topLeft());
    const QImage image = top->screen()
                             ->grabWindow(top->winId(), origin.x(), origin.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    Pixels pixels{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

Bounds WindowPlace(const TForm* form)
{
    const QRect r = form->Handle()->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void PlaceWindow(TForm* form, const Bounds& frame)
{
    QWidget* window = form->Handle();
    const QSize border = window->frameGeometry().size() - window->size();
    window->move(frame.left, frame.top);
    window->resize(frame.width - border.width(), frame.height - border.height());
}

void Maximise(TForm* form, bool maximised)
{
    if (maximised)
        form->Handle()->showMaximized();
    else
        form->Handle()->showNormal();
    QApplication::processEvents();
}

bool Resizable(const TForm* form) { return form->Handle()->minimumSize() != form->Handle()->maximumSize(); }

bool HasIcon(const TForm* form) { return !form->Handle()->windowIcon().isNull(); }

// A window that does not customise its title bar has every part of it the platform gives.
TitleBar ShownTitleBar(const TForm* form)
{
    const Qt::WindowFlags flags = form->Handle()->windowFlags();
    const auto has = [&](Qt::WindowType hint) { return !(flags & Qt::CustomizeWindowHint) || (flags & hint); };
    return {has(Qt::WindowTitleHint), has(Qt::WindowSystemMenuHint), has(Qt::WindowCloseButtonHint),
            has(Qt::WindowMinimizeButtonHint), has(Qt::WindowMaximizeButtonHint)};
}

Bounds MenuBarPlace(const TForm* form)
{
    const QMenuBar* bar = MenuBarOf(form);
    if (!bar)
        return {};
    const QPoint at = bar->mapTo(form->Handle(), QPoint(0, 0)) - form->ClientHandle()->mapTo(form->Handle(), QPoint(0, 0));
    return {at.x(), at.y(), bar->width(), bar->height()};
}

std::vector<String> ShownMenuBar(const TForm* form)
{
    std::vector<String> items;
    if (const QMenuBar* bar = MenuBarOf(form))
        for (const QAction* action : bar->actions())
            items.push_back(action->text().toStdString());
    return items;
}

std::vector<String> ShownMenu(const TForm* form, int index)
{
    std::vector<String> items;
    const QMenuBar* bar = MenuBarOf(form);
    if (!bar || index < 0 || index >= bar->actions().size() || !bar->actions()[index]->menu())
        return items;
    for (const QAction* action : bar->actions()[index]->menu()->actions()) {
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        items.push_back((key.isEmpty() ? action->text() : action->text() + '\t' + key).toStdString());
    }
    return items;
}

struct HideCounter::Watch : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

HideCounter::HideCounter(const TForm* form) : watch_(std::make_unique<Watch>())
{
    form->Handle()->installEventFilter(watch_.get()); // removed when the watch is deleted
}

HideCounter::~HideCounter() = default;

int HideCounter::Hides() const { return watch_->hides; }

struct Copy::Process {
    pid_t pid = -1;
    int channel = -1; // a socket joined to the copy's standard input and output
};

Copy::Copy(const std::vector<String>& arguments, const String& task) : process_(std::make_unique<Process>())
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    char self[] = "/proc/self/exe";
    std::vector<char*> argv{self};
    for (const String& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const String name = String(TaskVariable) + "=";
    String taskEntry = name + task;
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        if (String(*entry).rfind(name, 0) != 0)
            envp.push_back(*entry);
    envp.push_back(taskEntry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&process_->pid, self, &actions, nullptr, argv.data(), envp.data()) != 0)
        process_->pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    process_->channel = ends[0];
}

Copy::~Copy()
{
    if (process_->pid > 0) {
        kill(process_->pid, SIGKILL);
        Wait();
    }
    if (process_->channel >= 0)
        close(process_->channel);
}

int Copy::Wait(int limitMs) { return WaitChild(std::exchange(process_->pid, -1), limitMs); }

// A copy that has ended takes nothing, and raises no signal here.
void Copy::Send(char c) { (void)!send(process_->channel, &c, 1, MSG_NOSIGNAL); }

bool Copy::Receive(char& c) { return recv(process_->channel, &c, 1, 0) == 1; }

String CopyTask()
{
    const char* task = std::getenv(TaskVariable);
    return task ? task : "";
}

int HearStarter() { return std::getchar(); }

void Crash()
{
    kill(getpid(), SIGKILL);
    _exit(137); // not reached
}

uintptr_t RunningTimer(const TTimer* timer)
{
    return timer->Handle() && timer->Handle()->isActive() ? uintptr_t(timer->Handle()->timerId()) : 0;
}

}
