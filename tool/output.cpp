#include "output.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace garvo {
namespace {

void WriteFd(int fd, const std::string &text)
{
    const char *data = text.data();
    size_t len = text.size();
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a reader that went away loses the text, nothing more
        data += n;
        len -= static_cast<size_t>(n);
    }
}

} // namespace

void PrintOut(const std::string &text) { WriteFd(STDOUT_FILENO, text); }
void PrintErr(const std::string &text) { WriteFd(STDERR_FILENO, text); }

bool ErrorJoinsParsedOutput()
{
    if (::isatty(STDERR_FILENO))
        return false;
    struct stat out {}, err {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
        return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

} // namespace garvo
