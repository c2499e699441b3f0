// SPDX-License-Identifier: MIT
// Windows as Qt's top-level widgets, and their menus.
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QWindow>

// ---- Windows ----

namespace {

// The layer draws a client area: its colour and the graphic controls.
void PaintClient(const TForm& form, QWidget* client, const QPaintEvent* event)
{
    QPainter painter(client);
    const QRect r = event->rect();
    forms::peer::Canvas canvas{painter, r};
    form.PaintClient(canvas, {r.x(), r.y(), r.width(), r.height()});
}

// A fixed window's client area, under its menu bar.
class ClientWidget : public QWidget {
public:
    ClientWidget(const TForm& form, QWidget* window) : QWidget(window), form_(form) {}
    const TForm& Form() const { return form_; }

protected:
    void paintEvent(QPaintEvent* event) override { PaintClient(form_, this, event); }

private:
    const TForm& form_;
};

// A close request goes to the layer, which hides the window itself.
class FormWidget : public QWidget {
public:
    FormWidget(TForm& form, Qt::WindowFlags flags);
    QWidget* client = nullptr; // where the controls stand
    const TForm& Form() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        Application->Dispatch([this] { form_.Close(); });
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (client == this)
            PaintClient(form_, this, event);
    }

private:
    TForm& form_;
};

// A window of ours is a frame to a screen reader, which says a frame's new title as it comes;
// a plain widget would be a filler. Its client area has the graphic controls as parts.
QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object)
{
    if (auto* client = dynamic_cast<ClientWidget*>(object))
        return forms::NewClientAccessible(client, QAccessible::Client, client->Form());
    auto* form = dynamic_cast<FormWidget*>(object);
    if (!form)
        return nullptr;
    if (form->client == form)
        return forms::NewClientAccessible(form, QAccessible::Window, form->Form());
    return new QAccessibleWidget(form, QAccessible::Window);
}

FormWidget::FormWidget(TForm& form, Qt::WindowFlags flags) : QWidget(nullptr, flags), form_(form)
{
    static const bool framed = (QAccessible::installFactory(FormAccessibleFactory), true);
    (void)framed;
}

FormWidget* Form(QWidget* form) { return static_cast<FormWidget*>(form); }

Qt::WindowFlags FlagsOf(TBorderStyle style, bool secondary)
{
    // A window made beside the main window is a dialog to the window system, which keeps it
    // with the main one (ShowForm); it is never modal. X11 takes that only from a dialog.
    const Qt::WindowFlags type = secondary ? Qt::Dialog : Qt::Window;
    // On X11 this asks, in the Motif hints, for moving and resizing only: no system menu,
    // no minimise, maximise or close. Some window managers (Openbox) keep those buttons
    // anyway, so a close request can still come: OnClose decides what it does.
    if (style == bsSizeable)
        return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    return type;
}

} // namespace

namespace forms {
void SetTitle(QWidget* form, const String& title)
{
    form->setWindowTitle(Text(title));
    // Qt tells a screen reader nothing of a new title; of a frame on the screen it says it.
    if (form->isVisible()) {
        QAccessibleEvent event(form, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
}

namespace forms::peer {

QWidget* NewForm(TForm& form, TBorderStyle style, bool secondary, QWidget*& client)
{
    auto* widget = new FormWidget(form, FlagsOf(style, secondary));
    // A fixed window gets a client area of its own under the menu bar; a sizeable one is
    // all client area.
    if (style == bsSingle) {
        widget->client = new ClientWidget(form, widget);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(widget->client);
    } else {
        widget->client = widget;
    }
    client = widget->client;
    return widget;
}

Size ClientSize(QWidget* form) { return {Form(form)->client->width(), Form(form)->client->height()}; }

void SetClientSize(QWidget* form, int width, int height)
{
    if (Form(form)->client != form)
        Form(form)->client->setFixedSize(width, height);
    else
        form->resize(width, height);
}

void MoveForm(QWidget* form, int left, int top) { form->move(left, top); }

void SetColor(QWidget* form, TColor color)
{
    QWidget* client = Form(form)->client;
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    client->setPalette(palette);
}

} // namespace forms::peer

namespace forms {
// The program's icon in every size embedded (backend.cmake), decoded once for every window, on
// a thread of its own from the start while the windows are set up.
const std::shared_future<QList<QImage>>& DecodeProgramIcons()
{
    static const std::shared_future<QList<QImage>> icons = std::async(std::launch::async, [] {
        QList<QImage> images;
        for (const QFileInfo& file : QDir(QStringLiteral(":/icon")).entryInfoList(QDir::Files))
            images.append(QImage(file.filePath()));
        return images;
    }).share();
    return icons;
}
}

namespace {
const QList<QPixmap>& ProgramIcons()
{
    static const QList<QPixmap> icons = [] {
        QList<QPixmap> pixmaps;
        for (const QImage& image : forms::DecodeProgramIcons().get())
            pixmaps.append(QPixmap::fromImage(image));
        return pixmaps;
    }();
    return icons;
}
} // namespace

namespace forms::peer {

// The picture in its own size, and the program's icon in every other size it is drawn in, so a
// window manager or a taskbar has one to show at any size instead of scaling the picture.
void SetIcon(QWidget* form, const TPicture* picture)
{
    if (!picture) {
        form->setWindowIcon(QIcon());
        return;
    }
    QIcon icon = PictureIcon(*picture);
    const QSize own(picture->Width(), picture->Height());
    for (const QPixmap& pixmap : ProgramIcons())
        if (pixmap.size() != own)
            icon.addPixmap(pixmap);
    form->setWindowIcon(icon);
}

// The window takes the commands' shortcuts while it is active. Without a menu, the bar it had
// is no longer its child, so it lives as long as its TMainMenu.
void SetMenu(QWidget* form, QWidget* bar)
{
    auto* layout = static_cast<QVBoxLayout*>(form->layout());
    if (!layout)
        return;
    if (!bar) {
        if (QWidget* old = layout->menuBar()) {
            layout->setMenuBar(nullptr);
            old->setParent(nullptr);
        }
        return;
    }
    layout->setMenuBar(bar);
    std::function<void(QWidget*)> addShortcuts = [&](QWidget* menu) {
        for (QAction* action : menu->actions()) {
            form->addAction(action);
            if (action->menu())
                addShortcuts(action->menu());
        }
    };
    addShortcuts(bar);
}

void ShowForm(QWidget* form, bool visible, QWidget* owner)
{
    if (!visible) {
        form->hide();
        return;
    }
    // A dialog belongs to the main window: the window system places it by the main window
    // and stacks it above (WM_TRANSIENT_FOR on X11, the xdg-toplevel's parent on Wayland).
    if (owner && form->windowType() == Qt::Dialog) {
        form->winId(); // the native window, whose parent is set before it is shown
        form->windowHandle()->setTransientParent(owner->windowHandle());
    }
    form->show();
    form->raise();
    // Active, as a window shown on Windows is: the keys go to it, and a screen reader
    // announces it by its title.
    form->activateWindow();
    // Hidden and shown again in one go, the window keeps the window system's focus, so no
    // new activation comes, while hiding it made Qt take it for inactive.
    if (form->windowHandle() && QGuiApplication::focusWindow() == form->windowHandle() && !form->isActiveWindow()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(form);
        QT_WARNING_POP
    }
}

bool Active(QWidget* form) { return form->isActiveWindow(); }

} // namespace forms::peer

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

namespace forms::peer {

QWidget* NewMenuBar() { return new QMenuBar; }

QWidget* NewMenu() { return new QMenu; }

// Qt's menus are never deleted with the menu they stand in.
void DestroyMenu(QWidget* menu, bool) { delete menu; }

QAction* NewCommand(TMenuItem& item)
{
    auto* action = new QAction;
    QObject::connect(action, &QAction::triggered, [&item] { Application->Dispatch([&item] { item.Click(); }); });
    return action;
}

void DestroyCommand(QAction* command) { delete command; }

void ChangeItem(QWidget*, int, QAction* command, QWidget* opens, const String& caption, uint16_t shortCut)
{
    command->setText(Text(caption));
    command->setShortcut(KeyOf(shortCut));
    if (opens) {
        static_cast<QMenu*>(opens)->setTitle(Text(caption));
        command->setMenu(static_cast<QMenu*>(opens));
    }
}

void AppendItem(QWidget* menu, QAction* command, QWidget* opens, const String& caption, uint16_t shortCut)
{
    ChangeItem(menu, 0, command, opens, caption, shortCut);
    menu->addAction(command);
}

} // namespace forms::peer
