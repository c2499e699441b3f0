// SPDX-License-Identifier: MIT
// What the game's start-up is measured against: a bare Qt Widgets window of the same size
// with a menu bar and one picture.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Reference"));
    QMenu* game = window.menuBar()->addMenu(QStringLiteral("Игра"));
    game->addAction(QStringLiteral("Новая"));
    game->addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("?"))->addAction(QStringLiteral("О программе"));

    auto* central = new QWidget;
    central->setFixedSize(513, 460);
    auto* board = new QLabel(central);
    board->setPixmap(QPixmap(QStringLiteral(":/assets/board.jpg")));
    board->setGeometry(8, 76, 497, 329);
    window.setCentralWidget(central);
    window.show();
    return app.exec();
}
