#include "SystemAdapters/WXW/BootApp.h"

int main(int argc, char** argv)
{
    return BootApp::Main(argc, argv);
}
