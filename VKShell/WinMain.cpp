/*
 * Program entry: runs the shell dialog and passes it the update procedure.
 */
#include "VKShell/VKShellDialog.h"
#include "VKShell/VKShellUpdate.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return VKShellDialog::Main(instance, commandLine, VKShellUpdate::UpdateProc);
}
