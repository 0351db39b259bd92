#include "Application/TQApplication.h"

int main(int argc, char** argv)
{
    auto* application = new TQApplication(argc, argv);
    int result = -1;
    if (application->Init())
        result = QApplication::exec();
    application->Destroy();
    delete application;
    return result;
}
