// The account fields and the three boxes: remember the name, remember the
// password, this is a public computer. A box's checked state is its user data,
// from which the window draws it.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Window/Controls/VKShellCheckBox.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "VKShell/Window/Dialog/VKShellWindowParts.h"

namespace VKShellWindow
{

namespace
{

void EnableBox(HWND window, int id, _bool enabled)
{
    ::EnableWindow(::GetDlgItem(window, id), enabled ? TRUE : FALSE);
}

// Keeps the rule that a password is remembered only together with its name: unchecking the name
// also clears the password's box and flag, while checking it leaves the password as it was.
void RememberNameToggled(VKShellContext& context, HWND window, _bool checked)
{
    context.mRememberName = checked;
    if (checked)
        return;
    // Box and flag are changed as a pair; one changed alone would leave the window showing
    // something the context does not hold.
    VKShellCheckBox::SetChecked(window, _REMEMBER_PASSWORD_BOX, _false);
    context.mRememberPassword = 0;
}

// The other half of the rule: checking the password also turns the name on, and unchecking it
// leaves the name alone.
void RememberPasswordToggled(VKShellContext& context, HWND window, _bool checked)
{
    context.mRememberPassword = checked;
    if (!checked)
        return;
    VKShellCheckBox::SetChecked(window, _REMEMBER_NAME_BOX, _true);
    context.mRememberName = 1;
}

// Unchecking the public-computer box gives the two others back; the name is
// remembered again only when its box shows it.
void PublicPCToggled(VKShellContext& context, HWND window, _bool checked)
{
    context.mPublicPC = checked;
    // While the public-computer box is checked the two others are disabled, so a click cannot turn
    // remembering back on.
    EnableBox(window, _REMEMBER_NAME_BOX, !checked);
    EnableBox(window, _REMEMBER_PASSWORD_BOX, !checked);
    if (!checked)
    {
        context.mRememberName = VKShellCheckBox::IsChecked(window, _REMEMBER_NAME_BOX);
        return;
    }
    VKShellCheckBox::SetChecked(window, _REMEMBER_NAME_BOX, _false);
    VKShellCheckBox::SetChecked(window, _REMEMBER_PASSWORD_BOX, _false);
    context.mRememberName = 0;
    context.mRememberPassword = 0;
}

}

// Checks boxes but does not uncheck one, so it counts on boxes that start out unchecked.
void ShowAccount(VKShellContext& context, HWND window)
{
    if (context.mPublicPC != 0)
    {
        VKShellCheckBox::SetChecked(window, _PUBLIC_PC_BOX, _true);
        EnableBox(window, _REMEMBER_NAME_BOX, _false);
        EnableBox(window, _REMEMBER_PASSWORD_BOX, _false);
        context.mRememberName = 0;
        context.mRememberPassword = 0;
        // The name and password are emptied in the context itself, not merely left out of the
        // fields.
        context.mUserName = L"";
        context.mPassword = L"";
        return;
    }
    // A password without a name is not shown; a name without a password fills the name field and
    // checks only its box.
    if (context.mUserName.Length() == 0)
        return;
    context.mRememberName = 1;
    ::SetDlgItemTextW(window, _ACCOUNT_EDIT, context.mUserName);
    VKShellCheckBox::SetChecked(window, _REMEMBER_NAME_BOX, _true);
    if (context.mPassword.Length() == 0)
        return;
    ::SetDlgItemTextW(window, _PASSWORD_EDIT, context.mPassword);
    VKShellCheckBox::SetChecked(window, _REMEMBER_PASSWORD_BOX, _true);
}

void ToggleAccountBox(VKShellContext& context, HWND window, int id)
{
    // The new state is the opposite of the stored one and is in the box before its handler runs.
    // An id other than the two remember boxes is taken as the public-computer box.
    const _bool checked = !VKShellCheckBox::IsChecked(window, id);
    VKShellCheckBox::SetChecked(window, id, checked);
    if (id == _REMEMBER_NAME_BOX)
        RememberNameToggled(context, window, checked);
    else if (id == _REMEMBER_PASSWORD_BOX)
        RememberPasswordToggled(context, window, checked);
    else
        PublicPCToggled(context, window, checked);
}

}
