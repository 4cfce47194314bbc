/*
 * Tests whether a TCP port can be reached by connecting and closing at once, without sending
 * anything. The host name may give several addresses; they are tried in order until one accepts,
 * and they share one Deadline.
 */
#include "send/Deadline.h"

#include "send/SendStrings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sitesend {

bool ProbeTcp(const std::string& host, int port, int ms, std::string& why)
{
    const std::string where = host + ":" + std::to_string(port);
    if (port <= 0 || port > 65535) {
        why = Say(IDS_SEND_NOT_PORT, {where});
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0 || !list) {
        why = Say(IDS_SEND_UNKNOWN_HOST, {host, gai_strerror(rc)});
        return false;
    }
    Deadline deadline(ms);
    // Set before the loop so that why has a text even if no socket can be made. Success may leave
    // it in place, so it has a meaning only after false.
    why = Say(IDS_SEND_NOTHING_ANSWERS, {where});
    bool ok = false;
    for (addrinfo* a = list; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int n;
                // A signal ends poll early; asking LeftMs again keeps the retries inside the same
                // limit.
                do n = ::poll(&p, 1, deadline.LeftMs());
                while (n < 0 && errno == EINTR);
                socklen_t len = sizeof err;
                // Writable means the connect has ended, well or badly; SO_ERROR puts 0 or the
                // failure code in err.
                if (n == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0) {
                } else {
                    err = ETIMEDOUT;
                }
            }
        }
        ::close(fd);
        if (err == 0) ok = true;
        else why = err == ETIMEDOUT ? Say(IDS_SEND_NO_ANSWER_IN_TIME, {where}) : where + ": " + std::strerror(err);
        if (deadline.Passed()) break;
    }
    ::freeaddrinfo(list);
    return ok;
}

} // namespace sitesend
