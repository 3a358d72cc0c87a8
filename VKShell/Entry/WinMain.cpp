/*
 * Provides the Windows entry point and hands Main the real update procedure.
 */
#include "VKShell/Entry/VKShellDialog.h"
#include "VKShell/Update/VKShellUpdate.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return VKShellDialog::Main(instance, commandLine, VKShellUpdate::UpdateProc);
}
