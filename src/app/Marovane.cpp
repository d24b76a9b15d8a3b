// Program entry of the editor.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marovane"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMarovane"));
    window.setWindowTitle(QStringLiteral("Marovane v1.2"));
    window.setMinimumSize(1100, 590);
    window.resize(1100, 590);
    window.show();
    return app.exec();
}
