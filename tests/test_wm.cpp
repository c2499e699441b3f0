// SPDX-License-Identifier: MIT
// The windows in a real X server under a real window manager (tests/wm.sh starts both): the
// icons they give the manager; the panel's place by the main window, what the manager lets the
// player do with it, and what its close requests do.

#include "files.h"
#include "fixture.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QString AtomName(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(Connection(), xcb_get_atom_name(Connection(), atom), nullptr);
    QString name = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QString();
    free(reply);
    return name;
}

// A property's raw bytes, up to words 32-bit units of them, and its format (8 or 32); an
// absent property reads as empty.
QByteArray Property(xcb_window_t window, const char* name, int* format = nullptr, uint32_t words = 1024)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
    QByteArray bytes;
    if (reply) {
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        if (format)
            *format = reply->format;
    }
    free(reply);
    return bytes;
}

std::vector<uint32_t> Numbers(xcb_window_t window, const char* name, uint32_t words = 1024)
{
    int format = 0;
    const QByteArray bytes = Property(window, name, &format, words);
    std::vector<uint32_t> numbers(format == 32 ? size_t(bytes.size()) / 4 : 0);
    if (!numbers.empty())
        memcpy(numbers.data(), bytes.constData(), numbers.size() * 4);
    return numbers;
}

// The images of a window's icon (_NET_WM_ICON: width, height and that many ARGB pixels, for
// each image in turn); a null image for one that does not fit in what is left.
std::vector<QImage> Icons(xcb_window_t window)
{
    const std::vector<uint32_t> data = Numbers(window, "_NET_WM_ICON", 1 << 20);
    std::vector<QImage> icons;
    for (size_t i = 0; i + 2 <= data.size();) {
        const size_t width = data[i], height = data[i + 1], pixels = width * height;
        i += 2;
        if (pixels > data.size() - i || width > 1024) {
            icons.emplace_back();
            break;
        }
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            memcpy(image.scanLine(y), data.data() + i + size_t(y) * width, width * 4);
        icons.push_back(image);
        i += pixels;
    }
    return icons;
}

QStringList AllowedActions(xcb_window_t window)
{
    QStringList names;
    for (uint32_t atom : Numbers(window, "_NET_WM_ALLOWED_ACTIONS"))
        names << AtomName(atom);
    return names;
}

// The running window manager's name, as it announces itself on the root window.
QString WindowManager()
{
    const std::vector<uint32_t> check = Numbers(Root(), "_NET_SUPPORTING_WM_CHECK");
    return check.empty() ? QString() : QString::fromUtf8(Property(check[0], "_NET_WM_NAME"));
}

constexpr uint32_t NormalState = 1; // WM_STATE of a window the manager shows

// Whether the window manager has taken the window in and put a frame round it.
bool Framed(xcb_window_t window)
{
    const std::vector<uint32_t> state = Numbers(window, "WM_STATE");
    return !state.empty() && state[0] == NormalState && Numbers(window, "_NET_FRAME_EXTENTS").size() == 4 &&
           !AllowedActions(window).isEmpty();
}

// Where the window manager put the window's frame: the window's place on the screen less the
// frame's left and top edges.
QPoint FramePlace(xcb_window_t window)
{
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(Connection(), xcb_translate_coordinates(Connection(), window, Root(), 0, 0), nullptr);
    const std::vector<uint32_t> extents = Numbers(window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    QPoint place = at && extents.size() == 4 ? QPoint(at->dst_x - int(extents[0]), at->dst_y - int(extents[2])) : QPoint(-1, -1);
    free(at);
    return place;
}

QStringList States(xcb_window_t window)
{
    QStringList names;
    for (uint32_t atom : Numbers(window, "_NET_WM_STATE"))
        names << AtomName(atom);
    return names;
}

// The managed windows from the bottom of the stack to the top.
std::vector<uint32_t> Stacking()
{
    return Numbers(Root(), "_NET_CLIENT_LIST_STACKING");
}

// Whether the window lies above the other in the manager's stack.
bool Above(xcb_window_t window, xcb_window_t other)
{
    const std::vector<uint32_t> stack = Stacking();
    const auto at = std::find(stack.begin(), stack.end(), window), otherAt = std::find(stack.begin(), stack.end(), other);
    return at != stack.end() && otherAt != stack.end() && at > otherAt;
}

xcb_window_t ActiveWindow()
{
    const std::vector<uint32_t> active = Numbers(Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active[0];
}

// The Motif hints' flag for a functions field, and the functions a move and a resize are.
constexpr uint32_t MwmHintsFunctions = 1;
constexpr uint32_t MwmFuncResize = 2, MwmFuncMove = 4;

void SendClientMessage(xcb_window_t to, uint32_t eventMask, xcb_window_t window, const char* type,
                       std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(type);
    memcpy(event.data.data32, data.data(), sizeof event.data.data32);
    xcb_send_event(Connection(), 0, to, eventMask, reinterpret_cast<const char*>(&event));
    xcb_flush(Connection());
}

// A close request as a taskbar or pager sends it: to the root window, for the manager to pass on.
void TaskbarClose(xcb_window_t window)
{
    const uint32_t fromPager = 2;
    SendClientMessage(Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                      "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, fromPager, 0, 0, 0});
}

// The player picks the window in a taskbar: the manager activates and raises it.
void TaskbarActivate(xcb_window_t window)
{
    const uint32_t fromPager = 2;
    SendClientMessage(Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                      "_NET_ACTIVE_WINDOW", {fromPager, XCB_CURRENT_TIME, 0, 0, 0});
}

// A close request as the window manager sends it to the window: its close box, Alt+F4.
void ManagerClose(xcb_window_t window)
{
    SendClientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, "WM_PROTOCOLS",
                      {Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0, 0});
}

xcb_window_t PanelWindow()
{
    return xcb_window_t(Form2->Handle()->winId());
}

// Solved through the real button in 95 seconds; the name prompt opens and "Ира" is typed.
void WinAndTypeName()
{
    OneMoveFromSolved(95);
    QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
    QCOMPARE(Form2->Caption(), String("Браво!"));
    QVERIFY(NameEdit->Visible());
    TypeName("Ира");
}

constexpr int Patience = 10000; // ms the window manager may take to answer

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<GameWindows> game;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY2(!WindowManager().isEmpty(), "no window manager runs");
        qInfo() << "window manager:" << WindowManager();
    }

    void init()
    {
        cleanup(); // a failed init skips cleanup
        dir = std::make_unique<ScratchDirectory>();
        game = std::make_unique<GameWindows>();
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    }
    void cleanup()
    {
        game.reset();
        dir.reset();
    }

    // The panel asks for a sizeable frame with a caption bar and no system menu, minimise,
    // maximise or close box; the manager lets the player move and resize it. Openbox keeps
    // its buttons whatever a window asks, which is why a close request must lose nothing.
    void panelFrame()
    {
        WinAndTypeName();
        if (QTest::currentTestFailed())
            return;
        const xcb_window_t panel = PanelWindow();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel), Patience);

        const std::vector<uint32_t> motif = Numbers(panel, "_MOTIF_WM_HINTS");
        QCOMPARE(motif.size(), size_t(5));
        QCOMPARE(motif[0], MwmHintsFunctions);
        QCOMPARE(motif[1], MwmFuncMove | MwmFuncResize);

        const std::vector<uint32_t> extents = Numbers(panel, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        QVERIFY2(extents[2] > extents[3], "no caption bar above the panel");

        const QStringList actions = AllowedActions(panel);
        QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(actions.join(' ')));
        QVERIFY2(actions.contains("_NET_WM_ACTION_RESIZE"), qPrintable(actions.join(' ')));
        QStringList buttons;
        for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                   "_NET_WM_ACTION_MAXIMIZE_VERT"})
            if (actions.contains(action))
                buttons << action;
        if (WindowManager() == "Openbox")
            QEXPECT_FAIL("", "Openbox does not let a window's Motif hints remove its buttons", Continue);
        QCOMPARE(buttons, QStringList());
    }

    // The panel belongs to the main window (WM_TRANSIENT_FOR), so the manager stacks it above
    // the main window; yet it stands where the game put it, neither modal nor always on top.
    void panelTransient()
    {
        Form1->N6->Action()->trigger(); // help shows the panel
        const xcb_window_t panel = PanelWindow(), main = xcb_window_t(Form1->Handle()->winId());
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel), Patience);
        QCOMPARE(Numbers(panel, "WM_TRANSIENT_FOR"), std::vector<uint32_t>{main});
        QTRY_COMPARE_WITH_TIMEOUT(FramePlace(panel), QPoint(Form2->Left(), Form2->Top()), Patience);
        QVERIFY2(!States(panel).contains("_NET_WM_STATE_MODAL"), qPrintable(States(panel).join(' ')));
        QVERIFY2(!States(panel).contains("_NET_WM_STATE_ABOVE"), qPrintable(States(panel).join(' ')));
    }

    // The main window takes the keys, and the panel stays above it; another window raised
    // covers both. (Not run under IceWM, which now and then leaves a taskbar's request to
    // activate the main window unanswered, or gives the keys back to the panel.)
    void panelAboveMain()
    {
        Form1->N6->Action()->trigger(); // help shows the panel
        const xcb_window_t panel = PanelWindow(), main = xcb_window_t(Form1->Handle()->winId());
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel), Patience);
        // Shown, the panel is made active; until then that request could still overtake the next.
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), panel, Patience);
        TaskbarActivate(main);
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), main, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Active(), Patience);
        QVERIFY(Above(panel, main));
        QVERIFY(Form2->Visible());

        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(200, 100);
        other.show();
        const xcb_window_t otherWindow = xcb_window_t(other.winId());
        QTRY_VERIFY_WITH_TIMEOUT(Framed(otherWindow), Patience);
        TaskbarActivate(otherWindow);
        QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), otherWindow, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(Above(otherWindow, panel), Patience);
        QVERIFY(Above(panel, main));
    }

    // Both windows carry the program's icon in every size it is drawn in, so the manager and a
    // taskbar scale none: the 32-pixel picture the game gives, and the menu icon's other sizes.
    void windowIcons()
    {
        Form1->N6->Action()->trigger(); // help shows the panel
        QTRY_VERIFY_WITH_TIMEOUT(Framed(PanelWindow()), Patience);
        for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2)}) {
            const std::vector<QImage> icons = Icons(xcb_window_t(form->Handle()->winId()));
            QList<QSize> sizes;
            for (const QImage& icon : icons)
                sizes << icon.size();
            std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
            QCOMPARE(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
            for (const QImage& icon : icons) {
                const int size = icon.width();
                const QString file = size == 32 ? QStringLiteral("perekaten.png") : QStringLiteral("perekaten-%1.png").arg(size);
                // Through a pixmap, as the window's icon went, whose alpha is premultiplied.
                const QImage drawn = QPixmap(QStringLiteral(ASSETS_DIR "/") + file).toImage().convertToFormat(QImage::Format_ARGB32);
                QVERIFY2(icon == drawn, qPrintable(form->Caption().c_str() + QStringLiteral(": not ") + file));
            }
        }
    }

    // A close request, from a taskbar or from the manager itself, does what the panel's button
    // does: the name prompt stores the entry and shows the table; help only hides.
    void closeRequest_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("fromTaskbar");
        QTest::newRow("name prompt, taskbar") << true << true;
        QTest::newRow("name prompt, window manager") << true << false;
        QTest::newRow("help, taskbar") << false << true;
        QTest::newRow("help, window manager") << false << false;
    }
    void closeRequest()
    {
        QFETCH(bool, prompt);
        QFETCH(bool, fromTaskbar);
        WriteFile(Times({50}));
        if (prompt)
            WinAndTypeName();
        else
            Form1->N6->Action()->trigger();
        if (QTest::currentTestFailed())
            return;
        const xcb_window_t panel = PanelWindow();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(panel), Patience);

        if (fromTaskbar)
            TaskbarClose(panel);
        else
            ManagerClose(panel);

        if (prompt) {
            QTRY_COMPARE_WITH_TIMEOUT(ReadFile(), Times({50}) + Table({{"Ира", 95}}), Patience);
            QCOMPARE(Form2->Caption(), String("Таблица рекордов"));
            QVERIFY(!NameEdit->Visible());
            QCOMPARE(RecordGrid->Cells(1, 2), String("Ира"));
            QVERIFY(Form2->Visible() && Form2->Handle()->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!Form2->Visible(), Patience);
            QVERIFY(!Form2->Handle()->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!Framed(panel), Patience);
            QCOMPARE(ReadFile(), Times({50}));
        }
        QVERIFY(game->boxes.empty());
        QVERIFY(!Application->Terminated());
        QVERIFY(Form1->Handle()->isVisible());
    }
};

GAME_TEST_MAIN(WindowManagerTest)
#include "test_wm.moc"
