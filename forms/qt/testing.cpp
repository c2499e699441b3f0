// SPDX-License-Identifier: MIT
// The test driver on Qt: Qt Test's simulated input, and the widgets read directly.

#include "forms/testing.h"

#include "forms/qt/qt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace forms::testing {

namespace {
Qt::Key QtKey(uint16_t key)
{
    const int vk = key & 0xFF;
    if (vk >= 0x70 && vk <= 0x7B)
        return Qt::Key(Qt::Key_F1 + (vk - 0x70));
    if (vk == VK_RETURN)
        return Qt::Key_Return;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return Qt::Key(vk);
    qFatal("PressKey: no Qt key for the key code %#x", vk);
}
} // namespace

void Click(TControl* control) { QTest::mouseClick(control->Handle(), Qt::LeftButton); }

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

Bounds ShownBounds(const TControl* control)
{
    const QRect r = control->Handle()->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool Showing(const TControl* control) { return control->Handle()->isVisible(); }

bool ShownEnabled(const TControl* control) { return control->Handle()->isEnabled(); }

bool Focused(const TControl* control) { return control->Handle()->window()->focusWidget() == control->Handle(); }

String ShownText(const TEdit* edit) { return static_cast<QLineEdit*>(edit->Handle())->text().toStdString(); }

uintptr_t RunningTimer(const TTimer* timer)
{
    return timer->Handle()->isActive() ? uintptr_t(timer->Handle()->timerId()) : 0;
}

}
