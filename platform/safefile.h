// Safe file access under the working folder: bounded reads of regular files
// only, atomic replacement that never follows a link, exclusive no-follow
// creation, the folder lock shared by copies running in one folder, and the
// signals that would end the program in the middle of a write.
//
// A step that can fail returns a Result (platform/result.h): its value, or
// the reason, a text that starts with the path and ends with what went
// wrong, ready to be shown or passed to fatal().  The folder lock keeps its
// reason in its own `error`, as it lives on after it is made.
#pragma once
#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "folder.h"
#include "result.h"

// The most a data file of the programs (race, formula set, catalog, screen
// image, cap.cfg) may hold; no real one comes near it.
constexpr std::size_t FILE_READ_LIMIT = 1024 * 1024;
// No bound but the memory's, for files the person brings in (run histories,
// their tables), which may be of any size.
constexpr std::size_t NO_READ_LIMIT = std::size_t(-1) / 2;

// The whole file's bytes.  Refused: anything but a regular file (after
// links: a link to /dev/zero is a device), a file larger than limit, and
// any error of open or read.  A named pipe is never waited on.
Result<std::string> read_file_bounded(const std::string& path, std::size_t limit);

// A folder kept open while many of its files are read: each file is found
// from the folder itself rather than by walking the folder's path again.
struct OpenFolder {
    int fd = -1;         // -1 when the folder cannot be opened: its files are then found by their paths
    std::string prefix;  // what each file's path starts with: "" for the working folder, else ending in "/"
    explicit OpenFolder(const std::string& folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
};

// The start of the paths of a folder's files: "" for "" and ".", else the
// folder ending in "/".
std::string folder_prefix(const std::string& folder);

// read_file_bounded of the file `name` of an open folder, named by its path
// (prefix + name) in the error.  `stamp`, when given, receives the file's
// size and modification time as it was opened (untouched when it could not
// be opened), so that a cache of files read needs no look of its own.
Result<std::string> read_folder_file(const OpenFolder& folder, const char* name, std::size_t limit,
                                     FileStamp* stamp = nullptr);

// file_stamp of the file `name` of an open folder.
bool folder_file_stamp(const OpenFolder& folder, const char* name, FileStamp& stamp);

// Replace the file at path with bytes: a temporary file (temporary_path) is
// created exclusively, written, flushed to the disk and renamed over path.
// A link at path is replaced, never followed; an existing file keeps its
// permission bits, a new one gets 0666 less the umask.  On failure the old
// file is whole and the temporary file is gone, and the reason says why
// (full disk, read-only folder, a folder of that name, ...).  A file that is to live
// only for a moment (the start-up's formula file) need not wait for the
// disk: `durable` false skips the flushes, the replacement stays atomic.
Result<Done> write_file_atomic(const std::string& path, std::string_view bytes, bool durable = true);

// A file that is to live only for a moment (the start-up's formula file,
// read back and deleted at once): where nothing has the name it is created
// exclusively (never through a link) and written in place, not flushed; a
// name already taken is replaced as write_file_atomic(..., false) does.  On
// failure no file is left of it and the reason says why.
Result<Done> write_transient_file(const std::string& path, std::string_view bytes);

// Several files replaced as write_file_atomic replaces one, but flushed to
// the disk together: every temporary file written, one flush of the file
// system, then each renamed over its path and the folders flushed.  Each
// file stands or fails alone: entry i of the result is done when file i was
// written, else why not (its old file whole).
struct FileBytes {
    std::string path;
    std::string bytes;
};
std::vector<Result<Done>> write_files_atomic(const std::vector<FileBytes>& files);

struct WriteSignalsIgnored;

// The same, one file at a time, so that no file's bytes need wait in memory:
// add() writes a file's temporary file at once (its index in the batch),
// commit() flushes them together and renames each over its path (the
// errors by index, as write_files_atomic gives them).  A batch ended or
// discarded without commit() leaves every old file as it was and no
// temporary file behind.
struct FileBatch {
    std::vector<std::string> paths, temporaries, errors;
    int sync_fd = -1;
    std::unique_ptr<WriteSignalsIgnored> quiet;
    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    std::size_t add(const std::string& path, std::string_view bytes);
    std::vector<Result<Done>> commit();
    void discard();
};

// Create a new file for writing, failing when any entry (a link included) has
// the name already.  The descriptor (close-on-exec), or the reason.
Result<int> create_exclusive(const std::string& path, mode_t mode);

// SIGXFSZ (file size limit) and SIGPIPE ignored for the lifetime of the
// value: a write past the limit, or into a pipe nobody reads, then fails with
// EFBIG or EPIPE and is reported instead of ending the program.
struct WriteSignalsIgnored {
    struct sigaction old_xfsz {
    }, old_pipe{};
    WriteSignalsIgnored();
    ~WriteSignalsIgnored();
    WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
    WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;
};

// An exclusive lock on a folder (flock on the folder itself, so no file is
// left behind) for steps that two copies running in one folder must not do
// at the same time, such as the start-up's round trip of SHARWARE.DML.  It
// waits at most wait_ms for another copy; held is false when the lock could
// not be had (then error says why) and the caller goes on without it.
// Released when the value ends.
struct FolderLock {
    int fd = -1;
    bool held = false;
    std::string error;
    explicit FolderLock(const std::string& folder = ".", int wait_ms = 5000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
};

// A folder made when there is none (mode 0777 less the umask); the reason
// when it cannot be made or its name is taken by anything but a folder (a
// link to one included: it is never followed).
Result<Done> make_folder(const std::string& path);

// The one rule for where the temporary file of an atomic write of path
// goes, numbered n: ".NAME.N.tmp" beside the file, except for a file of the
// working folder while the working folder's temporary folder (below) is
// there as a real folder: then inside it, so that the working folder itself
// holds nothing but its files.  The rename from there stays on one file
// system: that folder lives inside the working folder.
std::string temporary_path(const std::string& path, unsigned long n);

// The folder of the working folder that takes the temporary files of the
// writes into the working folder ("" for none, as at the start: beside the
// file).  A name inside the working folder, such as the program's state
// folder.
void set_temporary_folder(const std::string& folder);

// The temporary files of the writers above (".NAME.DIGITS.tmp") that a
// crash between write and rename left in a folder: those older than
// max_age_seconds are removed (regular files only, never through a link).
// The number removed.  Run it under the folder lock.
int remove_stale_temporaries(const std::string& folder, long max_age_seconds);

// How old a temporary file of the writers must be before it is taken for
// one a crash or a kill left (younger ones may be another copy's write).
constexpr long STALE_TEMPORARY_AGE = 5 * 60;

// Every atomic write sweeps the folder its temporary file goes into: at the
// first write into a folder, and again at a write once STALE_TEMPORARY_AGE
// has passed since, its stale temporaries are removed.  Tests forget which
// folders were swept to see the sweep again.
void forget_swept_folders();

// What is at path: true for a regular file (after links), false for none;
// anything else (a named pipe, a folder, a device, a socket) refused by
// name, "PATH: not a regular file (a named pipe)", and never opened.
Result<bool> regular_file_or_none(const std::string& path);

// For a file some other writer fills (a database copy): a new empty file
// at the temporary path of `path` (created exclusively, never through a
// link, mode 0666 less the umask), and later that file flushed to the disk
// and renamed over path (commit_temporary) or removed (drop_temporary).
Result<std::string> create_temporary(const std::string& path);
Result<Done> commit_temporary(const std::string& temporary, const std::string& path);
void drop_temporary(const std::string& temporary);

// A file this copy holds for as long as it runs (its working file): written
// as write_file_atomic writes, with an exclusive lock (flock) taken on the
// new file before it is renamed into place, so the name is never without
// its lock; the lock of the file it replaces goes with it. One file is held
// at a time.
Result<Done> write_held_file(const std::string& path, std::string_view bytes);
// Hold the file at path (one already there) as write_held_file does; false
// when it cannot be opened or another running program holds it.
bool hold_file(const std::string& path);
// Let go of the held file (its lock; the file stays).
void release_held_file();
// True when a running program (this one through another opening, too)
// holds a lock on the file at path: its copy is alive, whatever its number.
bool file_held(const std::string& path);
