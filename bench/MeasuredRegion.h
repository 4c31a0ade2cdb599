#pragma once
// The part of an iteration whose instructions count. Under callgrind started with --instr-atstart=no
// (tools/bench_table.py does so), only what runs between Begin and End is counted, which repeats on a
// busy machine where times do not. Where the kernel offers the hardware counter, the instructions are
// also counted here (user space) and Instructions() answers them;
// elsewhere it answers 0.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LUMIVEX_BENCH_START_COUNTING() CALLGRIND_START_INSTRUMENTATION
#define LUMIVEX_BENCH_STOP_COUNTING() CALLGRIND_STOP_INSTRUMENTATION
#else
#define LUMIVEX_BENCH_START_COUNTING() ((void)0)
#define LUMIVEX_BENCH_STOP_COUNTING() ((void)0)
#endif

class MeasuredRegion {
public:
    MeasuredRegion()
    {
        perf_event_attr attributes;
        std::memset(&attributes, 0, sizeof(attributes));
        attributes.size = sizeof(attributes);
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
    }
    ~MeasuredRegion()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    MeasuredRegion(const MeasuredRegion&) = delete;
    MeasuredRegion& operator=(const MeasuredRegion&) = delete;

    void Begin()
    {
        m_begin = Read();
        LUMIVEX_BENCH_START_COUNTING();
    }
    void End()
    {
        LUMIVEX_BENCH_STOP_COUNTING();
        m_instructions += Read() - m_begin;
    }
    bool CountsHere() const { return m_fd >= 0; }
    std::uint64_t Instructions() const { return m_instructions; }

private:
    std::uint64_t Read() const
    {
        std::uint64_t count = 0;
        if (m_fd < 0 || read(m_fd, &count, sizeof(count)) != static_cast<ssize_t>(sizeof(count)))
            return 0;
        return count;
    }

    int m_fd = -1;
    std::uint64_t m_begin = 0;
    std::uint64_t m_instructions = 0;
};
