// Program entry of the editor.
#include "app/Main.h"
#include "app/MarovaneApplication.h"

int main(int argc, char* argv[])
{
    MarovaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marovane"));
    ApplyGlossyStyle(app);
    TfrmMarovane window;
    window.show();
    return app.exec();
}
