// SPDX-License-Identifier: MIT
// The message loop: Qt's own, nested as the layer asks.
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

namespace {
// The game reads no command line, so Qt sees the program's name only: its own options
// (-reverse, -style and the like) cannot change the game either.
int nameArgc = 0;
char* nameArgv[] = {nullptr, nullptr};
}

namespace forms::peer {

QApplication* NewApplication(int& argc, char** argv)
{
    if (QApplication::instance())
        return nullptr;
    nameArgc = argc > 0 && argv ? 1 : 0;
    nameArgv[0] = nameArgc ? argv[0] : nullptr;
    auto* application = new QApplication(nameArgc, nameArgv);
    forms::DecodeProgramIcons(); // while the windows are set up, on another processor
    return application;
}

void DestroyApplication(QApplication* application) { delete application; }

void Initialize()
{
    // The program decides itself when it ends: when its main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows were laid out for these faces; Liberation Sans has Arial's metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // The menus, the boxes and every widget take the windows' own font unless given another:
    // 8-point MS Sans Serif, as the classic desktop draws its menus. Qt's default face would
    // be one more to load before the first window shows.
    QApplication::setFont(ToQFont(TFont()));
    QApplication::setApplicationDisplayName(QString());
    // The windows keep their classic light colours whatever the desktop's theme or style:
    // Fusion draws with the palette it is given.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ClassicPalette());
    // The Wayland app id: the desktop matches the windows to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.perekaten.perekaten"));
    // Qt's own texts (a box's context menu) in Russian like the game's, whatever the locale.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Qt's loops all end at Quit.
bool RunMessageLoop(const bool&)
{
    QApplication::exec();
    return true;
}

bool ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

bool WaitForMessages(uint32_t ms)
{
    // A timer of our own ends the sleep at the latest when the time is up.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(int(std::min<uint32_t>(ms, INT32_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return true;
}

void Quit() { QCoreApplication::exit(0); }

} // namespace forms::peer
