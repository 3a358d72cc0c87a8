#include "VKShellDialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return VKShellDialog::Main(instance, commandLine);
}
