/*
 * Runs programs through a forked helper process that is reached over two pipes, one for requests
 * and one for replies. Run sends a 32-bit byte count and then the arguments, each ended by a NUL;
 * Serve, in the helper, splits them, starts the program, waits for it and answers with the start
 * result, the wait status and the resource usage. Nothing in the stream marks the fields, so both
 * sides must agree on their order and sizes. Requests are handled one at a time, and Run blocks
 * until the program has ended.
 */
#pragma once
// Starts `lumivex render` runs from a small process of its own, forked before the benchmarks grow: a
// started program's peak memory counts the memory of the process that started it, so the renders must
// not be started from the benchmark program itself once it holds large documents.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

// Owns two pipe ends and the helper process, hence no copying. When the helper could not be set
// up, m_requests stays -1 and Run returns false.
class RenderLauncher {
public:
    RenderLauncher()
    {
        int requests[2];
        int replies[2];
        if (pipe(requests) != 0 || pipe(replies) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // The helper must drop its copy of the request pipe's write end, or its own read would
            // never see the end of the pipe and Serve would not return.
            close(requests[1]);
            close(replies[0]);
            Serve(requests[0], replies[1]);
            // _exit leaves out the exit handlers and stdio buffers inherited from the parent,
            // which are the parent's to run and flush.
            _exit(0);
        }
        close(requests[0]);
        // With this end closed, a helper that dies shows up in Run as the end of the reply pipe
        // and not as an endless wait.
        close(replies[1]);
        if (m_pid < 0) {
            close(requests[1]);
            close(replies[0]);
            return;
        }
        m_requests = requests[1];
        m_replies = replies[0];
    }
    // Closing the request pipe is what ends the helper's loop, so it must come before waitpid,
    // which would otherwise wait forever.
    ~RenderLauncher()
    {
        if (m_requests >= 0)
            close(m_requests);
        if (m_replies >= 0)
            close(m_replies);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    RenderLauncher(const RenderLauncher&) = delete;
    RenderLauncher& operator=(const RenderLauncher&) = delete;

    // Runs the program with its output discarded; false when it could not be started.
    bool Run(const std::vector<std::string>& arguments, int* status, rusage* usage)
    {
        if (m_requests < 0)
            return false;
        std::string request;
        // The arguments "a" and "bc" become five bytes: a, NUL, b, c, NUL.
        for (const std::string& argument : arguments)
            request.append(argument).push_back('\0');
        const std::uint32_t size = static_cast<std::uint32_t>(request.size());
        if (!WriteAll(m_requests, &size, sizeof(size)) || !WriteAll(m_requests, request.data(), request.size()))
            return false;
        int started = 0;
        return ReadAll(m_replies, &started, sizeof(started)) && started == 0 &&
               ReadAll(m_replies, status, sizeof(*status)) && ReadAll(m_replies, usage, sizeof(*usage));
    }

private:
    // A pipe may take only part of the data in one call, so this goes on from where the last write
    // stopped.
    static bool WriteAll(int fd, const void* data, size_t size)
    {
        const char* next = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = write(fd, next, size);
            if (written <= 0)
                return false;
            next += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }
    // The end of the pipe (a read of 0) counts as failure, even after part of the data has
    // arrived.
    static bool ReadAll(int fd, void* data, size_t size)
    {
        char* next = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t got = read(fd, next, size);
            if (got <= 0)
                return false;
            next += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    static void Serve(int requests, int replies)
    {
        std::uint32_t size = 0;
        while (ReadAll(requests, &size, sizeof(size))) {
            std::string request(size, '\0');
            if (!ReadAll(requests, request.data(), size))
                return;
            std::vector<char*> argv;
            // For the five bytes of "a" and "bc", at goes 0, 2, 5 and stops. The pointers lead
            // into request, which must stay unchanged until the program is started. The loop
            // relies on the final NUL that Run appends.
            for (size_t at = 0; at < request.size(); at = request.find('\0', at) + 1)
                argv.push_back(request.data() + at);
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t child = 0;
            // posix_spawn does not search PATH, so the first argument must be a path to the
            // program.
            const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            int status = -1;
            rusage usage{};
            // wait4 reports the usage of this one child, where getrusage would mix in the children
            // that ran before it. If the start failed, status stays -1 and usage stays zero.
            if (started == 0)
                wait4(child, &status, 0, &usage);
            if (!WriteAll(replies, &started, sizeof(started)) || !WriteAll(replies, &status, sizeof(status)) ||
                !WriteAll(replies, &usage, sizeof(usage)))
                return;
        }
    }

    pid_t m_pid = -1;
    int m_requests = -1;
    int m_replies = -1;
};
