/*
 * Reads files under a size limit, replaces them through temporary files, and locks files and
 * folders with flock. A replacement runs through write_temporary, which fills a hidden file with a
 * numbered name, and rename_temporary, which moves it over the target, so a reader opening the
 * name finds the old content or the new. Durable writes flush the data before the rename and the
 * folder after it. The temporary folder setting, the record of swept folders and the one held lock
 * are kept for the whole process. Failures come back as one-line messages, and temporaries left
 * behind by an interrupted run are swept by later writes once they are old enough.
 */
#include "safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "folder.h"

namespace {

std::string reason(int e) {
    return std::strerror(e);
}

// Called after the wanted kind has been ruled out; a regular file would fall through to the last
// text, which is why make_folder words that case itself.
const char* kind_of(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISFIFO(m)) return "a named pipe";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISLNK(m)) return "a symbolic link";
    return "not a plain file";
}

// Only whole multiples are shortened: 2097152 gives "2 MiB", 1500000 gives "1500000 bytes". The
// first test keeps 0 in bytes.
std::string size_text(std::size_t n) {
    constexpr std::size_t MIB = 1024 * 1024;
    if (n >= MIB && n % MIB == 0) return std::to_string(n / MIB) + " MiB";
    return std::to_string(n) + " bytes";
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", the value temporary_path compares with
// to recognise the working folder.
std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder as the person knows it: absolute when it can be found.
std::string shown_folder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return folder;
    if (folder == ".") return cwd;
    return std::string(cwd) + "/" + folder;
}

// write may take fewer bytes than asked, so the loop goes on from done; a call interrupted by a
// signal is repeated. The error number goes out in err because later calls, such as the caller's
// close, may overwrite errno.
bool write_all(int fd, std::string_view bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

long long stat_modified(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// With the signal ignored, a write past the file size limit or into a closed pipe returns an error
// that can be reported, where the default action would end the program.
void ignore(int sig, struct sigaction& old) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(sig, &ign, &old);
}

}  // namespace

namespace {

// The file `name` of the folder open as `dir` (AT_FDCWD: the working
// folder), named prefix + name in messages, read whole under the limit.
bool read_bounded_at(int dir, std::string_view prefix, const char* name, std::size_t limit, std::string& bytes,
                     std::string& error, FileStamp* stamp) {
    bytes.clear();
    const auto path = [&] { return std::string(prefix) + name; };
    // O_NONBLOCK: opening a named pipe must not wait for a writer; the kind
    // is checked before anything is read.
    int fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = path() + ": cannot open for reading: " + reason(errno);
        return false;
    }
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read even if the name is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = path() + ": cannot open for reading: " + reason(errno);
        ::close(fd);
        return false;
    }
    // Taken before the content is read and before the kind and size checks, so a refused file
    // leaves its stamp too.
    if (stamp) *stamp = FileStamp{static_cast<long long>(st.st_size), stat_modified(st)};
    if (!S_ISREG(st.st_mode)) {
        error = path() + ": not a regular file (" + kind_of(st.st_mode) + ")";
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        error = path() + ": too large (more than " + size_text(limit) + ")";
        ::close(fd);
        return false;
    }
    // The size may change while reading: never more than limit + 1 bytes.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // The buffer starts one byte larger than the file, so a 100-byte file gets 101 and its
        // first full read leaves room, which proves the end. A file that has grown fills the
        // buffer, which then doubles plus 4096 but stops at limit + 1; filling that last byte
        // means the file is too large. A reported size of 0 starts with one byte and grows the
        // same way.
        if (got == bytes.size()) {
            if (bytes.size() > limit) break;
            bytes.resize(std::min(limit + 1, bytes.size() * 2 + 4096));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = path() + ": read error: " + reason(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // A regular file read short of the room left, with all the bytes its
        // size promised, is at its end: no read is needed to find that out.
        if (got < bytes.size() && got >= static_cast<std::size_t>(st.st_size)) break;
    }
    ::close(fd);
    if (got > limit) {
        error = path() + ": too large (more than " + size_text(limit) + ")";
        bytes.clear();
        return false;
    }
    bytes.resize(got);
    return true;
}

}  // namespace

Result<std::string> read_file_bounded(const std::string& path, std::size_t limit) {
    std::string bytes, error;
    if (!read_bounded_at(AT_FDCWD, "", path.c_str(), limit, bytes, error, nullptr)) return fail(error);
    return bytes;
}

std::string folder_prefix(const std::string& folder) {
    if (folder.empty() || folder == ".") return std::string();
    return folder.back() == '/' ? folder : folder + "/";
}

// A failed open is no error here: fd stays negative, and the functions taking an OpenFolder then
// go by prefix + name.
OpenFolder::OpenFolder(const std::string& folder) : prefix(folder_prefix(folder)) {
    fd = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::~OpenFolder() {
    if (fd >= 0) ::close(fd);
}

// Both ways name the file as prefix + name in messages, so the caller can't tell from the text
// whether the folder was open.
Result<std::string> read_folder_file(const OpenFolder& folder, const char* name, std::size_t limit,
                                     FileStamp* stamp) {
    std::string bytes, error;
    // A folder that could not be opened: its files are found by their paths.
    const bool read = folder.fd < 0
                          ? read_bounded_at(AT_FDCWD, "", (folder.prefix + name).c_str(), limit, bytes, error, stamp)
                          : read_bounded_at(folder.fd, folder.prefix, name, limit, bytes, error, stamp);
    if (!read) return fail(error);
    return bytes;
}

bool folder_file_stamp(const OpenFolder& folder, const char* name, FileStamp& stamp) {
    struct stat st;
    const int found = folder.fd < 0 ? ::stat((folder.prefix + name).c_str(), &st) : ::fstatat(folder.fd, name, &st, 0);
    if (found != 0) return false;
    stamp = FileStamp{static_cast<long long>(st.st_size), stat_modified(st)};
    return true;
}

// Fails when anything already has the name, a link included. The caller owns the returned
// descriptor and must close it; the mode is still reduced by the process's umask.
Result<int> create_exclusive(const std::string& path, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        // Saved first, since shown_folder makes a system call that may change errno.
        int e = errno;
        return fail(path + ": cannot create in folder " + shown_folder(folder_of(path)) + ": " + reason(e));
    }
    return fd;
}

namespace {

// When each folder written into was last swept of stale temporaries.
std::map<std::string, time_t>& swept_folders() {
    static std::map<std::string, time_t> swept;
    return swept;
}

// The folder of a temporary file swept, unless it was a short while ago.
void sweep_folder_of(const std::string& temporary) {
    const std::string folder = folder_of(temporary);
    const time_t now = ::time(nullptr);
    // A folder not yet in the map is inserted as fresh and swept at once; a known one is swept
    // again only after STALE_TEMPORARY_AGE seconds. The absolute path as key keeps "." and its
    // full spelling from counting as two folders.
    auto [at, fresh] = swept_folders().try_emplace(absolute_folder(folder), now);
    if (!fresh && now - at->second < STALE_TEMPORARY_AGE) return;
    at->second = now;
    remove_stale_temporaries(folder, STALE_TEMPORARY_AGE);
}

// The first stage of an atomic replacement: the bytes in a fresh temporary
// file beside path, created exclusively (never through a link planted under
// its name), with the mode the file is to have; flushed to the disk when
// `flush`.  False with error; then no temporary file is left.
bool write_temporary(const std::string& path, std::string_view bytes, bool flush, std::string& tmp,
                     std::string& error) {
    struct stat st {};
    mode_t mode = 0;
    bool keep_mode = false;
    // lstat looks at the name itself: a link's mode is not taken over, and the later rename
    // replaces the link and leaves its target alone.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = path + ": cannot write: the name is taken by a folder";
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            mode = st.st_mode & 07777;
            keep_mode = true;
        }
    }
    if (!keep_mode) {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // new files 0666 & ~022 = 0644.
        mode_t mask = ::umask(022);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    sweep_folder_of(temporary_path(path, 0));
    int fd = -1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16);
    // The number stays below 1000000, so it has at most the six digits that temporary_name
    // accepts; a wider range would leave files the sweep does not recognise. Only a name already
    // taken is worth another try, and any other error ends the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        seed = seed * 6364136223846793005UL + 1442695040888963407UL;
        tmp = temporary_path(path, (seed >> 33) % 1000000);
        // Mode 0600 keeps other users out while the file is being filled. The final mode comes
        // from fchmod, which the umask does not reduce.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = path + ": cannot create in folder " + shown_folder(folder_of(tmp)) + ": " + reason(errno);
        return false;
    }
    int err = 0;
    bool ok = write_all(fd, bytes, err);
    if (ok && ::fchmod(fd, mode) != 0) ok = false, err = errno;
    if (ok && flush && ::fsync(fd) != 0) ok = false, err = errno;
    // close can report a delayed write error, so it counts as a failure too, but it does not
    // replace an earlier one.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        error = path + ": cannot write: " + reason(err);
        return false;
    }
    return true;
}

// The last stage: the temporary file renamed over path.
bool rename_temporary(const std::string& tmp, const std::string& path, std::string& error) {
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        error = path + ": cannot write: " + (err == EISDIR ? "the name is taken by a folder" : reason(err));
        return false;
    }
    return true;
}

// The new names of a folder on the disk too.
void flush_folder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void forget_swept_folders() {
    swept_folders().clear();
}

// False means that nothing is there, which includes a link whose target is missing, since stat
// follows links. Anything present that is not a regular file is a failure, so callers can tell
// "none yet" from "unusable".
Result<bool> regular_file_or_none(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        return fail(path + ": " + reason(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail(path + ": not a regular file (" + kind_of(st.st_mode) + ")");
    return true;
}

// Makes an empty file that already has the target's mode. The caller fills it by its path and then
// ends its life with commit_temporary or drop_temporary.
Result<std::string> create_temporary(const std::string& path) {
    std::string tmp, error;
    if (!write_temporary(path, {}, false, tmp, error)) return fail(error);
    return tmp;
}

Result<Done> commit_temporary(const std::string& temporary, const std::string& path) {
    int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The content was written through some other descriptor, but fsync flushes the file itself, so
    // a fresh read-only one will do. err is taken before close, which may change errno.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        ::unlink(temporary.c_str());
        return fail(path + ": cannot write: " + reason(err));
    }
    std::string error;
    if (!rename_temporary(temporary, path, error)) return fail(error);
    flush_folder(folder_of(path));
    return Done{};
}

void drop_temporary(const std::string& temporary) {
    ::unlink(temporary.c_str());
}

// The bytes must reach the disk before the rename; otherwise a power loss could leave the new name
// on an empty or partial file. Without durable both flushes are skipped: other processes still see
// the old or the new file, but a crash of the system may lose the change.
Result<Done> write_file_atomic(const std::string& path, std::string_view bytes, bool durable) {
    WriteSignalsIgnored quiet;
    std::string tmp, error;
    if (!write_temporary(path, bytes, durable, tmp, error)) return fail(error);
    if (!rename_temporary(tmp, path, error)) return fail(error);
    if (durable) flush_folder(folder_of(path));
    return Done{};
}

Result<Done> write_transient_file(const std::string& path, std::string_view bytes) {
    WriteSignalsIgnored quiet;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    // The name is taken, or the direct creation failed for another reason: the atomic way either
    // replaces the file or words the error. A new file is written straight under its own name,
    // without a temporary, so a reader can meet it half filled.
    if (fd < 0) return write_file_atomic(path, bytes, false);
    int err = 0;
    bool ok = write_all(fd, bytes, err);
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        ::unlink(path.c_str());
        return fail(path + ": cannot write: " + reason(err));
    }
    return Done{};
}

FileBatch::FileBatch() : quiet(std::make_unique<WriteSignalsIgnored>()) {}

FileBatch::~FileBatch() {
    discard();
}

// paths, temporaries and errors grow together, one slot per call, and the returned index is also
// the place of this file's outcome in what commit returns. An empty temporary marks a file that
// failed, with its reason in errors.
std::size_t FileBatch::add(const std::string& path, std::string_view bytes) {
    paths.push_back(path);
    temporaries.emplace_back();
    errors.emplace_back();
    if (write_temporary(path, bytes, false, temporaries.back(), errors.back())) {
        // One open file is enough, as syncfs flushes the whole file system it lies on. That
        // replaces an fsync for every file of the batch.
        if (sync_fd < 0) sync_fd = ::open(temporaries.back().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } else {
        temporaries.back().clear();
    }
    return paths.size() - 1;
}

// Skips emptied slots, so the destructor's call after commit removes nothing.
void FileBatch::discard() {
    for (std::string& tmp : temporaries)
        if (!tmp.empty()) ::unlink(tmp.c_str()), tmp.clear();
    if (sync_fd >= 0) ::close(sync_fd), sync_fd = -1;
}

std::vector<Result<Done>> FileBatch::commit() {
    // Every temporary file on the disk at once, before any is renamed.
    if (sync_fd >= 0) {
        const bool synced = ::syncfs(sync_fd) == 0;
        const int err = errno;
        ::close(sync_fd);
        sync_fd = -1;
        // No target has been touched yet, so a failed flush drops the temporaries and leaves the
        // old files as they were. Files that had failed in add keep their own reason.
        if (!synced)
            for (std::size_t i = 0; i < paths.size(); ++i)
                if (!temporaries[i].empty()) {
                    ::unlink(temporaries[i].c_str());
                    temporaries[i].clear();
                    errors[i] = paths[i] + ": cannot write: " + reason(err);
                }
    }
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (temporaries[i].empty()) continue;
        // The slot is emptied first: rename_temporary uses up the file either way, and discard
        // must not unlink that name later.
        const std::string tmp = std::exchange(temporaries[i], std::string());
        if (!rename_temporary(tmp, paths[i], errors[i])) continue;
        const std::string folder = folder_of(paths[i]);
        // A folder holding several files of the batch is flushed once, after the last rename.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) flush_folder(folder);
    std::vector<Result<Done>> out;
    for (const std::string& e : errors) out.push_back(e.empty() ? Result<Done>(Done{}) : Result<Done>(fail(e)));
    return out;
}

// The batch is not all or nothing: one file that cannot be written leaves the others replaced, so
// look at every result.
std::vector<Result<Done>> write_files_atomic(const std::vector<FileBytes>& files) {
    FileBatch batch;
    for (const FileBytes& f : files) batch.add(f.path, f.bytes);
    return batch.commit();
}

// The earlier handlers are kept and restored by the destructor. Scopes may nest: an inner one
// saves "ignored" and puts that back. Signal actions belong to the whole process, so other threads
// are affected too.
WriteSignalsIgnored::WriteSignalsIgnored() {
    ignore(SIGXFSZ, old_xfsz);
    ignore(SIGPIPE, old_pipe);
}

WriteSignalsIgnored::~WriteSignalsIgnored() {
    ::sigaction(SIGXFSZ, &old_xfsz, nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
}

FolderLock::FolderLock(const std::string& folder, int wait_ms) {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = shown_folder(folder) + ": cannot lock the folder: " + reason(errno);
        return;
    }
    // The lock is tried without blocking every 5 ms: a wait_ms of 10 tries at 0, 5 and 10, then
    // gives up, and 0 tries once. Time spent outside the pauses is not counted.
    for (int waited = 0;; waited += 5) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= wait_ms) {
            // The last try may have ended in EINTR; the message should give the lock being taken
            // as the reason.
            errno = EWOULDBLOCK;
            break;
        }
        timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    error = shown_folder(folder) + ": cannot lock the folder: " + reason(errno);
    ::close(fd);
    fd = -1;
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing releases the lock
}

namespace {

// Where the temporaries of writes into the working folder go ("" beside the file).
std::string& working_temporary_folder() {
    static std::string folder;
    return folder;
}

}  // namespace

// The folder should lie on the same file system as the working folder, because rename cannot move
// a file across file systems.
void set_temporary_folder(const std::string& folder) {
    working_temporary_folder() = folder;
}

Result<Done> make_folder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (::mkdir(path.c_str(), 0777) == 0) return Done{};
        // Another process may have made it between the two calls; it is then looked at again and
        // judged like one found at the start. As lstat does not follow links, a link to a folder
        // is refused.
        if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0)
            return fail(shown_folder(path) + ": cannot make the folder: " + reason(errno));
    }
    if (S_ISDIR(st.st_mode)) return Done{};
    return fail(shown_folder(path) + ": not a folder (" + (S_ISREG(st.st_mode) ? "a file" : kind_of(st.st_mode)) + ")");
}

// "data/x.csv" with 42 gives "data/.x.csv.42.tmp". The folder from set_temporary_folder serves
// only targets in the working folder, and it is checked on every call: when it is missing or is a
// link, the temporary goes beside the target.
std::string temporary_path(const std::string& path, unsigned long n) {
    const std::string folder = folder_of(path);
    const std::string name = "." + base_of(path) + "." + std::to_string(n) + ".tmp";
    if (folder == ".") {
        const std::string& own = working_temporary_folder();
        struct stat st {};
        if (!own.empty() && ::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return own + "/" + name;
        return name;
    }
    return (folder == "/" ? folder : folder + "/") + name;
}


namespace {

int held_fd = -1;  // the open file whose lock this copy holds

// The file at path opened for its lock, never through a link; -1 when it cannot be.
int open_for_lock(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The new lock is already taken when the old descriptor is closed, and closing is what releases
// the old lock. With -1 it only releases.
void hold(int fd) {
    if (held_fd >= 0) ::close(held_fd);
    held_fd = fd;
}

}  // namespace

Result<Done> write_held_file(const std::string& path, std::string_view bytes) {
    WriteSignalsIgnored quiet;
    std::string tmp, error;
    if (!write_temporary(path, bytes, true, tmp, error)) return fail(error);
    // The new file locked while only this copy knows it, then put in place.
    int fd = open_for_lock(tmp);
    // The lock belongs to the open file, not to its name, so it survives the rename and the file
    // appears under path already locked. A lock that cannot be had does not stop the write.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (!rename_temporary(tmp, path, error)) {
        if (fd >= 0) ::close(fd);
        return fail(error);
    }
    flush_folder(folder_of(path));
    if (fd >= 0) hold(fd);
    return Done{};
}

// False covers both a file that cannot be opened and one locked elsewhere. It is also false for
// the file this process already holds, since a second open of it conflicts with the first; the
// earlier lock then stays.
bool hold_file(const std::string& path) {
    const int fd = open_for_lock(path);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    hold(fd);
    return true;
}

void release_held_file() {
    hold(-1);
}

bool file_held(const std::string& path) {
    const int fd = open_for_lock(path);
    if (fd < 0) return false;
    // A shared lock is refused only while an exclusive one exists, so two processes asking at once
    // do not mistake each other for a holder. The lock of this process counts as held too.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {

// A name the temporary files of write_temporary have: "." NAME "." 1-6 digits ".tmp".
bool temporary_name(const std::string& name) {
    const std::string suffix = ".tmp";
    // The shortest name that fits is ".a.1.tmp", 8 characters: end is 4, the last dot before it is
    // at 2, and one digit lies between. A dot below 2 would mean an empty NAME.
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::size_t end = name.size() - suffix.size();
    std::size_t dot = name.rfind('.', end - 1);
    if (dot == std::string::npos || dot < 2 || end - dot - 1 < 1 || end - dot - 1 > 6) return false;
    for (std::size_t i = dot + 1; i < end; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

// Returns how many files were removed; an unreadable folder counts as 0, and a file that cannot be
// removed is passed over.
int remove_stale_temporaries(const std::string& folder, long max_age_seconds) {
    // The folder's listing as the operation under way has it (start-up
    // lists the folder once): stale temporaries are old, so in it.
    std::vector<std::string> names;
    std::string error;
    if (!folder_names(folder, names, error)) return 0;
    const time_t now = ::time(nullptr);
    int removed = 0;
    for (const std::string& name : names) {
        if (!temporary_name(name)) continue;
        const std::string path = folder == "." ? name : folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A young temporary may belong to another process still writing it. One with a time in the
        // future gives a negative age and stays as well.
        if (now - st.st_mtime < max_age_seconds) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}
