// SPDX-License-Identifier: MIT
#include "forms/forms.h"
#include "forms/services.h"

#include "forms/qt/qt.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

TApplication* Application = nullptr;

// ---- TForm ----

class FormWidget : public QWidget {
public:
    FormWidget(TForm* form, Qt::WindowFlags flags);

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore(); // Close hides the window itself
        Application->Dispatch([this] { form_->Close(); });
    }

private:
    TForm* form_;
};

namespace {
// A window of ours is a frame to a screen reader, which says a frame's new title as it comes;
// a plain widget would be a filler.
QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object)
{
    auto* form = dynamic_cast<FormWidget*>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}
} // namespace

FormWidget::FormWidget(TForm* form, Qt::WindowFlags flags) : QWidget(nullptr, flags), form_(form)
{
    static const bool framed = (QAccessible::installFactory(FormAccessibleFactory), true);
    (void)framed;
}

namespace {
Qt::WindowFlags FlagsOf(TBorderStyle style, bool secondary)
{
    // A window made beside the main window is a dialog to the window system, which keeps it
    // with the main one (SetVisible); it is never modal. X11 takes that only from a dialog.
    const Qt::WindowFlags type = secondary ? Qt::Dialog : Qt::Window;
    // On X11 this asks, in the Motif hints, for moving and resizing only: no system menu,
    // no minimise, maximise or close. Some window managers (Openbox) keep those buttons
    // anyway, so a close request can still come: OnClose decides what it does.
    if (style == bsSizeable)
        return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    return type;
}
} // namespace

TForm::TForm(TComponent* AOwner, TBorderStyle borderStyle)
    : TControl(AOwner, new FormWidget(this, FlagsOf(borderStyle, Application && Application->MainForm()))),
      borderStyle_(borderStyle)
{
    // A fixed window gets a client area of its own under the menu bar; a sizeable one is
    // all client area.
    if (borderStyle_ == bsSingle) {
        client_ = new QWidget(widget_);
        auto* layout = new QVBoxLayout(widget_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(client_);
    } else {
        client_ = widget_;
    }
    client_->setAutoFillBackground(true);
    TControl::SetVisible(false); // a window shows when asked to
    SetColor(color_);
    FontChanged();
}

TForm::~TForm()
{
    // Owned controls go first, while the window they stand in still exists.
    DestroyComponents();
    if (Application && Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
}

void TForm::SetCaption(const String& value)
{
    caption_ = value;
    widget_->setWindowTitle(forms::Text(value));
    // Qt tells a screen reader nothing of a new title; of a frame on the screen it says it.
    if (widget_->isVisible()) {
        QAccessibleEvent event(widget_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int TForm::ClientWidth() const { return client_->width(); }
int TForm::ClientHeight() const { return client_->height(); }

void TForm::SetClientWidth(int value)
{
    if (borderStyle_ == bsSingle)
        client_->setFixedWidth(value);
    else
        widget_->resize(value, widget_->height());
}

void TForm::SetClientHeight(int value)
{
    if (borderStyle_ == bsSingle)
        client_->setFixedHeight(value);
    else
        widget_->resize(widget_->width(), value);
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, forms::ToQColor(value));
    client_->setPalette(palette);
}

void TForm::SetIcon(const TPicture* picture)
{
    // The picture in its own size, and the program's icon in every other size it is drawn in
    // (embedded by backend.cmake), so a window manager or a taskbar has one to show at any
    // size instead of scaling the picture.
    QIcon icon = forms::PictureIcon(*picture);
    const QSize own(picture->Width(), picture->Height());
    for (const QFileInfo& file : QDir(QStringLiteral(":/icon")).entryInfoList(QDir::Files)) {
        const QSize size = QImageReader(file.filePath()).size();
        if (size != own)
            icon.addFile(file.filePath(), size);
    }
    widget_->setWindowIcon(icon);
}

void TForm::SetMenu(TMainMenu* menu)
{
    static_cast<QVBoxLayout*>(widget_->layout())->setMenuBar(menu->Handle());
    // The window takes the commands' shortcuts while it is active.
    std::function<void(TMenuItem*)> addShortcuts = [&](TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            widget_->addAction(item->Items(i)->Action());
            addShortcuts(item->Items(i));
        }
    };
    addShortcuts(menu->Items());
}

void TForm::SetVisible(bool value)
{
    TControl::SetVisible(value);
    if (value) {
        // A dialog belongs to the main window: the window system places it by the main window
        // and stacks it above (WM_TRANSIENT_FOR on X11, the xdg-toplevel's parent on Wayland).
        if (widget_->windowType() == Qt::Dialog && Application && Application->MainForm()) {
            widget_->winId(); // the native window, whose parent is set before it is shown
            widget_->windowHandle()->setTransientParent(Application->MainForm()->Handle()->windowHandle());
        }
        widget_->show();
        widget_->raise();
        // Active, as a window shown on Windows is: the keys go to it, and a screen reader
        // announces it by its title.
        widget_->activateWindow();
        // Hidden and shown again in one go, the window keeps the window system's focus, so no
        // new activation comes, while hiding it made Qt take it for inactive.
        if (widget_->windowHandle() && QGuiApplication::focusWindow() == widget_->windowHandle()
            && !widget_->isActiveWindow()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(widget_);
            QT_WARNING_POP
        }
    } else {
        widget_->hide();
    }
}

void TForm::SetLeft(int value)
{
    TControl::SetLeft(value);
    widget_->move(Left(), Top());
}

void TForm::SetTop(int value)
{
    TControl::SetTop(value);
    widget_->move(Left(), Top());
}

void TForm::SetFocus()
{
    widget_->activateWindow();
    widget_->setFocus(Qt::ActiveWindowFocusReason);
}

bool TForm::Active() const { return widget_->isActiveWindow(); }

// ---- Menus ----

namespace {
QKeySequence KeyOf(uint16_t shortCut)
{
    const int vk = shortCut & 0xFF;
    int key = 0;
    if (vk >= 0x70 && vk <= 0x7B)
        key = Qt::Key_F1 + (vk - 0x70);
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = vk;
    if (!key)
        return {};
    int modifiers = 0;
    if (shortCut & 0x2000)
        modifiers |= Qt::SHIFT;
    if (shortCut & 0x4000)
        modifiers |= Qt::CTRL;
    if (shortCut & 0x8000)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}
} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction)
{
    QObject::connect(action_, &QAction::triggered, [this] { Application->Dispatch([this] { Click(); }); });
}

TMenuItem::~TMenuItem()
{
    delete action_;
    delete menu_;
}

void TMenuItem::SetCaption(const String& value)
{
    caption_ = value;
    action_->setText(forms::Text(value));
    if (menu_)
        menu_->setTitle(forms::Text(value));
}

void TMenuItem::SetShortCut(uint16_t value)
{
    shortCut_ = value;
    action_->setShortcut(KeyOf(value));
}

void TMenuItem::Add(TMenuItem* item)
{
    items_.push_back(item);
    item->parentItem_ = this;
    if (bar_) {
        item->menu_ = new QMenu(forms::Text(item->caption_));
        item->action_->setMenu(item->menu_);
        bar_->addAction(item->action_);
    } else {
        if (!menu_) {
            menu_ = new QMenu(forms::Text(caption_));
            action_->setMenu(menu_);
        }
        menu_->addAction(item->action_);
    }
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), root_(nullptr), bar_(new QMenuBar)
{
    root_.bar_ = bar_;
    // A window the bar is set on makes it its child and deletes it with itself; this menu
    // then must not delete it again.
    QObject::connect(bar_, &QObject::destroyed, [this] { bar_ = root_.bar_ = nullptr; });
}

TMainMenu::~TMainMenu()
{
    delete bar_;
}

// ---- TApplication ----

namespace {
int noArgc = 0;
// The game reads no command line, so Qt sees the program's name only: its own options
// (-reverse, -style and the like) cannot change the game either.
int nameArgc = 0;
char* nameArgv[] = {nullptr, nullptr};
}

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr)
{
    if (!QApplication::instance()) {
        nameArgc = argc > 0 && argv ? 1 : 0;
        nameArgv[0] = nameArgc ? argv[0] : nullptr;
        ownApp_ = new QApplication(nameArgc, nameArgv);
    }
    Application = this;
}

TApplication::TApplication() : TApplication(noArgc, nullptr) {}

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
    delete ownApp_;
}

void TApplication::Initialize()
{
    // The program decides itself when it ends: when its main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows were laid out for these faces; Liberation Sans has Arial's metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QApplication::setApplicationDisplayName(QString());
    // The windows keep their classic light colours whatever the desktop's theme or style:
    // Fusion draws with the palette it is given.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(forms::ClassicPalette());
    // The Wayland app id: the desktop matches the windows to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.perekaten.perekaten"));
    // Qt's own texts (a box's context menu) in Russian like the game's, whatever the locale.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    if (!terminated_)
        QApplication::exec();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage(uint32_t ms)
{
    if (forms::TickCountReplaced()) {
        ProcessMessages();
        return;
    }
    // A timer of our own ends the sleep at the latest when the time is up.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(int(std::min<uint32_t>(ms, INT32_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBoxA(nullptr, error.what(), title_, MB_OK | MB_ICONSTOP);
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}
