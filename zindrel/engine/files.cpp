// Files the engine opens by name: regular files only, opened without blocking.
#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(std::string const& name, int flags) {
    int fd;
    do fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void LogFile::open(std::string const& name) {
    if (m_fd >= 0) return;
    m_fd = open_regular_file(name, O_WRONLY | O_CREAT | O_NOFOLLOW);
    // Emptied only once it is known to be a regular file of its own name.
    if (m_fd >= 0 && ftruncate(m_fd, 0) != 0) close();
}

void LogFile::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void LogFile::write_line(std::string const& line) {
    if (m_fd < 0) return;
    std::string text = line + '\n';
    size_t done      = 0;
    while (done < text.size()) {
        ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
