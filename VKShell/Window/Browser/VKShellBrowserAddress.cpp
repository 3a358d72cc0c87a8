/*
 * Builds the news page address from a format and a language code. The length is tested before the
 * text is put together and the scheme afterwards, on the finished address.
 */
#include "VKShell/Window/Browser/VKShellBrowserAddress.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"

namespace VKShellBrowserAddress
{

namespace
{

// Only web pages are shown in the window: no local files, scripts or
// resources of other programs.
_bool IsWebAddress(Tessik::StringPtr address)
{
    const _char* const schemes[] = { L"http://", L"https://" };
    for (const _char* scheme : schemes)
        if (Tessik::StringQuery::IndexOfTextNoCase(address, scheme) == 0)
            return _true;
    return _false;
}

}

// A format that is too long leaves address untouched, but a wrong scheme is found after it was
// written, so callers must go by the result.
_bool Make(Tessik::StringPtr format, Tessik::StringPtr languageCode, Tessik::String& address)
{
    const _dword formatLength = Tessik::StringQuery::Length(format);
    const _dword place = Tessik::StringQuery::IndexOfText(format, L"%s");
    const _dword codeLength = place != (_dword) -1 ? Tessik::StringQuery::Length(languageCode) : 0;
    // The two characters of "%s" drop out of the address, so they are allowed on top: a format of
    // 2048 with a code of 2 makes exactly 2048 and passes.
    if (formatLength + codeLength > _MAX_LENGTH + (place != (_dword) -1 ? 2 : 0))
    {
        Tessik::Trace::Print(L"[SHELL] The news address format is too long (%u characters): no news page\r\n",
                             formatLength);
        return _false;
    }
    if (place == (_dword) -1)
        address = format;
    else
    {
        address.Copy(format, place);
        address += languageCode;
        address += format.Text() + place + 2;
    }
    if (!IsWebAddress(address))
    {
        Tessik::Trace::Print(L"[SHELL] The news address %s is no http or https address: no news page\r\n",
                             Tessik::TraceText(address).Get());
        return _false;
    }
    return _true;
}

}
