// SPDX-License-Identifier: MIT
// The floor that the program's start, memory and idle cost are measured against: a bare Qt
// Widgets window of the main window's size, frameless as the program's is, and nothing else.
// bench/desktop starts it and the program alternately under one X server.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle("bare");
    window.resize(800, 572);
    window.show();
    return app.exec();
}
