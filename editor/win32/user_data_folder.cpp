#include "user_data_folder.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "product_identity.h"

// What a placeholder of ours holds.  Another program's "vin" temporary file
// never holds exactly this.
static const char placeholder_mark[] = VMO_PRODUCT_ID " editor: WebView2 user data in the folder of this name\n";
static const DWORD mark_size = sizeof placeholder_mark - 1;

// The folder's path: the placeholder's without ".tmp", with two NULs.
static wchar_t* folder_of(const wchar_t* placeholder)
{
    size_t length = wcslen(placeholder);
    if (length < 4)
        return nullptr;
    wchar_t* folder = (wchar_t*)malloc((length + 1) * sizeof(wchar_t));
    if (!folder)
        return nullptr;
    wcscpy(folder, placeholder);
    folder[length - 4] = 0;
    folder[length - 3] = 0;
    return folder;
}

// A real folder, not a file and not a link to somewhere else.
static bool is_plain_folder(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Recursive, permanent and silent.  Files something still holds stay.
static void delete_tree(const wchar_t* folder)
{
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = folder;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&operation);
}

// Deletes the folder; then the placeholder, open in held, goes when held is
// closed, unless part of the folder stayed.
static void delete_folder_then_placeholder(const wchar_t* folder, HANDLE held)
{
    if (is_plain_folder(folder))
        delete_tree(folder);
    if (GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES)
        return;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(held, FileDispositionInfo, &disposition, sizeof disposition);
}

// Creates an empty placeholder file with a new unique name in the user's
// temporary folder and returns its path (freed with free()); the user-data
// folder takes that name without its extension.  Null on failure.
static wchar_t* webview2_reserve_user_data_name(void)
{
    wchar_t folder[MAX_PATH + 2];
    DWORD length = GetTempPathW(MAX_PATH + 2, folder);
    if (length == 0 || length > MAX_PATH + 1)
        return nullptr;
    wchar_t* name = (wchar_t*)malloc((MAX_PATH + 2) * sizeof(wchar_t));
    if (!name)
        return nullptr;
    if (!GetTempFileNameW(folder, L"vino", 0, name)) {
        free(name);
        return nullptr;
    }
    return name;
}

// A new placeholder whose folder name is free too: the system makes sure of
// the file's name only, and a folder of that name may be another program's.
// The placeholders passed over stay until a free one is found, so that the
// system cannot offer them again.
static wchar_t* reserve_free_name(void)
{
    enum { attempts = 8 };
    wchar_t* passed_over[attempts] = {};
    wchar_t* found = nullptr;
    for (int i = 0; i < attempts && !found; ++i) {
        wchar_t* name = webview2_reserve_user_data_name();
        if (!name)
            break;
        wchar_t* folder = folder_of(name);
        if (folder && GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES)
            found = name;
        else
            passed_over[i] = name;
        free(folder);
    }
    for (wchar_t* name : passed_over) {
        if (name)
            DeleteFileW(name);
        free(name);
    }
    return found;
}

int user_data_folder_reserve(user_data_folder* f)
{
    f->hold = INVALID_HANDLE_VALUE;
    f->folder = nullptr;
    f->placeholder = reserve_free_name();
    if (!f->placeholder)
        return -1;
    f->folder = folder_of(f->placeholder);
    f->hold = CreateFileW(f->placeholder, GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    DWORD written = 0;
    if (f->folder && f->hold != INVALID_HANDLE_VALUE &&
        WriteFile(f->hold, placeholder_mark, mark_size, &written, nullptr) && written == mark_size)
        return 0;
    if (f->hold != INVALID_HANDLE_VALUE)
        CloseHandle(f->hold);
    f->hold = INVALID_HANDLE_VALUE;
    DeleteFileW(f->placeholder);
    free(f->placeholder);
    free(f->folder);
    f->placeholder = nullptr;
    f->folder = nullptr;
    return -1;
}

static void end_hold(user_data_folder* f)
{
    if (f->hold != INVALID_HANDLE_VALUE && f->hold != nullptr)
        CloseHandle(f->hold);
    f->hold = INVALID_HANDLE_VALUE;
    free(f->placeholder);
    free(f->folder);
    f->placeholder = nullptr;
    f->folder = nullptr;
}

void user_data_folder_remove(user_data_folder* f)
{
    if (!f->placeholder)
        return;
    delete_folder_then_placeholder(f->folder, f->hold);
    end_hold(f);
}

void user_data_folder_leave(user_data_folder* f)
{
    if (f->placeholder)
        end_hold(f);
}

// "vin", one to four hexadecimal digits, ".tmp": the names GetTempFileName
// gives for our prefix.  Its unique number may be written without leading
// zeros (Wine does), so a name of fewer digits is ours too.
static bool is_placeholder_name(const wchar_t* name)
{
    size_t length = wcslen(name);
    if (length < 8 || length > 11 || _wcsnicmp(name, L"vin", 3) != 0 || _wcsicmp(name + length - 4, L".tmp") != 0)
        return false;
    for (size_t i = 3; i < length - 4; ++i)
        if (!iswxdigit(name[i]))
            return false;
    return true;
}

// Opening it without sharing succeeds only when no living editor holds it.
static void sweep_one(const wchar_t* placeholder)
{
    HANDLE file = CreateFileW(placeholder, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char content[sizeof placeholder_mark + 1];
    DWORD read = 0;
    bool ours = ReadFile(file, content, sizeof content, &read, nullptr) && read == mark_size &&
                memcmp(content, placeholder_mark, mark_size) == 0;
    wchar_t* folder = ours ? folder_of(placeholder) : nullptr;
    // A name of ours that is not a plain folder is none of our making.
    if (folder && (is_plain_folder(folder) || GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES))
        delete_folder_then_placeholder(folder, file);
    free(folder);
    CloseHandle(file);
}

void user_data_folder_sweep(void)
{
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH - 12)
        return;
    wchar_t path[MAX_PATH + 1];
    swprintf(path, MAX_PATH + 1, L"%lsvin*.tmp", temp);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only a file of the mark's size can be ours: an editor writes the
        // mark once it holds the file, so one still being reserved (empty)
        // is never opened here, which would make its reservation fail.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && is_placeholder_name(found.cFileName) &&
            found.nFileSizeHigh == 0 && found.nFileSizeLow == mark_size) {
            swprintf(path, MAX_PATH + 1, L"%ls%ls", temp, found.cFileName);
            sweep_one(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
