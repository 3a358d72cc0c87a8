// Tessik::System: small services of the platform that the whole system shares:
// the language table, the DirectX version, time stamps, process and module
// paths, the temporary folder, the performance counter, the clipboard and the
// start of child processes. All functions are static and thread-safe unless
// noted.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

// The platform headers turn GetModuleFileName into a macro: a file that includes
// them first sees the engine's own name, one that includes them later reaches
// the same function through the macro's name (see System::GetModuleFileNameW).
#ifdef GetModuleFileName
#undef GetModuleFileName
#endif

namespace Tessik
{

// One entry of the engine's language table.
struct Language
{
    _dword mID;
    const _char* mCode;
};

// The calendar time as the platform reports it (same fields and order).
struct SystemTime
{
    _word mYear;
    _word mMonth;
    _word mDayOfWeek;
    _word mDay;
    _word mHour;
    _word mMinute;
    _word mSecond;
    _word mMilliseconds;
};

class System
{
public:
    enum
    {
        _LANGUAGE_NUMBER = 8,
        _PATH_CHARACTERS = 1024,
    };

    // The table entry whose code equals code exactly (case counts), or null.
    static const Language* FindLanguage(StringPtr code);
    // The table entry of a language id, or null.
    static const Language* FindLanguageById(_dword id);
    // The language id of a Windows language id: Chinese 0x0804 gives 3, other
    // Chinese 4, German 5, Spanish 7, French 6, Turkish 8, anything else 1.
    static _dword GetLanguageFromLangID(_dword langid);

    // 1 to 5 for the DirectX versions 4.08.01.0881, 4.09.00.0900, 4.09.00.0901,
    // 4.09.00.0902 and 4.09.00.0904 of the registry; 0 for anything else.
    static _dword GetDirectXVersion();

    // "%.4d-%.2d-%.2d %.2d-%.2d-%.2d(%.4d)" of a time (year, month, day, hour,
    // minute, second, milliseconds), the form used in log and dump file names.
    static String GetTimeStamp(const SystemTime& time);
    // The same into buffer of size characters; returns the buffer.
    static StringPtr FormatTimeStamp(_char* buffer, _dword size, const SystemTime& time);
    // The local time now.
    static SystemTime GetLocalTime();

    // Full path of the running executable; "" on failure or when it does not
    // fit into 1024 characters.
    static String GetProcessFileName();
    // The folder part of GetProcessFileName (before its last separator).
    static String GetProcessDir();
    // Full path of a loaded module (an HMODULE); "" on failure.
    static String GetModuleFileName(void* module);
    // The same, for callers in which the platform's macro renamed the call.
    static String GetModuleFileNameW(void* module) { return GetModuleFileName(module); }
    // The system's temporary folder without trailing backslashes.
    static String GetTempDir();
    // The system folder of the platform (where its own programs lie), without
    // a trailing backslash; "" on failure.
    static String GetSystemDir();
    // The id of the running process.
    static _dword GetProcessId();

    static _qword GetPerformanceCounter();
    static _qword GetPerformanceFrequency();

    // Puts text on the clipboard as Unicode text; 1 on success.
    static _bool CopyToClipboard(StringPtr text);

    // The first 32-bit field of the object published as TessikSystem (the
    // mouse-button swap flag), 0 when none is published.
    static _dword IsMouseButtonSwapped();

    // Starts program (quoted on its command line) with arguments ("" for none)
    // in folder (the current one when empty), not inheriting handles. While the
    // child is created, every registry variable that holds an address is set to
    // "00000000", so the child never sees this process's objects; the values
    // are restored afterwards. 1 when the process was created. Main thread.
    static _bool StartProcess(StringPtr program, StringPtr arguments, StringPtr folder);
};

}
