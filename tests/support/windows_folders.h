// The folders of test installations on Windows: the bundle's files copied
// into a temporary folder of the test's own, and the folder removed again.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

// The folder that holds path.
static inline std::wstring folder_of(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

// Removes folder and all it holds, without asking; nothing when it is not there.
static inline void folder_delete_tree(const std::wstring& folder)
{
    std::wstring from = folder;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&op);
}

// Copies the files of from (not its folders) into to; false when one failed.
static inline bool folder_copy_files(const std::wstring& from, const std::wstring& to)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ok = ok && CopyFileW((from + L"\\" + found.cFileName).c_str(), (to + L"\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}
