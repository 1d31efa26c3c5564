#pragma once
// The trace engine's tests read a small program's trace.
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "core/line_table.hpp"
#include "core/symbol_table.hpp"
#include "platform/clock.hpp"
#include "ui/model/scripted_trace_source.hpp"
#include "ui/model/trace_box.hpp"

namespace tarvex::ui::test {

inline ScriptedTraceSource loopTrace(std::uint32_t frames) { return sampleLoopTrace(frames); }

// Every frame read takes 100 ms of the fake clock.
class SlowSource final : public ITraceSource {
public:
    int reads = 0;
    SlowSource(ScriptedTraceSource& inner, platform::FakeClock& clock) : inner_(inner), clock_(clock) {}
    bool present() const override { return true; }
    int version() const override { return inner_.version(); }
    std::uint32_t capacity() const override { return inner_.capacity(); }
    std::uint32_t frameCount() const override { return inner_.frameCount(); }
    TraceFrameData frame(std::uint32_t i) override {
        clock_.advance(100);
        ++reads;
        return inner_.frame(i);
    }
    TBasisTracePlatine::FrameText disassemble(std::uint32_t i) override { return inner_.disassemble(i); }
    std::string modulText(std::uint32_t i) override { return inner_.modulText(i); }
    TSplitTime splitTime(std::uint32_t t) const override { return inner_.splitTime(t); }
    bool searchFrame(std::uint32_t s, const TTraceQualifier& q, std::uint32_t& f) override {
        return inner_.searchFrame(s, q, f);
    }
    void encodeQualifier(TTraceQualifier& q, TTraceCycles c, int k, const std::string& p, int b) const override {
        inner_.encodeQualifier(q, c, k, p, b);
    }
    void setLogicProbeQualifier(TTraceQualifier& q, int k) const override { inner_.setLogicProbeQualifier(q, k); }

private:
    ScriptedTraceSource& inner_;
    platform::FakeClock& clock_;
};

class CancellingReading final : public TraceReadingDialog {
public:
    // A new show starts without the Cancel of the last one, as the dialogs
    // do.
    void show() override {
        ++shows;
        if (polls > cancelAfter) cancelAfter = 1000000;
    }
    bool cancelRequested() override { return ++polls > cancelAfter; }
    void close() override { ++closes; }
    int shows = 0, polls = 0, closes = 0, cancelAfter = 1000000;
};

// A generated program's trace: instructions of one to three bytes with
// their operand fetches, some with a data cycle, jumps (gaps) now and then,
// and source lines at some of the addresses (several lines per frame in the
// mixed and source modes, frames without one between them).
struct GeneratedTrace {
    explicit GeneratedTrace(unsigned seed, std::uint32_t frames) {
        std::mt19937 rng(seed);
        std::uint16_t pc = static_cast<std::uint16_t>(rng() % 0x80);
        while (source.frames.size() < frames) {
            const int length = 1 + static_cast<int>(rng() % 3);
            ScriptedFrame op{pc, TTraceFrame::KindOpcode, 0x00, 0, "", 0, 0, "OP" + std::to_string(pc), "00", "", length};
            op.time = static_cast<std::uint32_t>(source.frames.size()) * 1000u;
            source.frames.push_back(op);
            const auto cycle = [&](std::uint16_t address, int kind) {
                ScriptedFrame f;
                f.address = address;
                f.kind = kind;
                source.frames.push_back(f);
            };
            for (int k = 1; k < length; ++k) cycle(static_cast<std::uint16_t>(pc + k), TTraceFrame::KindFetch);
            if (rng() % 4 == 0) cycle(0x8000, TTraceFrame::KindRead);
            pc = rng() % 5 == 0 ? static_cast<std::uint16_t>(rng() % 0x80) : static_cast<std::uint16_t>(pc + length);
        }
        source.frames.resize(frames);
        for (std::uint16_t a = 0; a < 0x90; ++a)
            if (rng() % 3 == 0) lines.AddLine(UnbankedAdresse(a), 10 + a, 0, 0, 0);
    }
    TSymboltabelle symbols;
    TZeilennummertabelle lines{symbols};
    ScriptedTraceSource source;
};

// What names a line of the box: its kind, frame and source line.
using LineKey = std::tuple<int, std::uint32_t, std::uint32_t>;

inline LineKey keyOf(const TTraceItem& i) { return {i.kind, i.frame, i.lineNumber}; }

inline std::vector<LineKey> rowsOf(const TraceBoxModel& box) {
    std::vector<LineKey> keys;
    for (int r = 0; r < box.rowCount(); ++r) keys.push_back(keyOf(box.item(r)));
    return keys;
}

// Every line of a short trace (below the exact-count limit) in the mode.
inline std::vector<LineKey> allLines(ITraceSource& source, TraceContext context, TTraceDarstellung mode) {
    TraceBoxModel all(source, context);
    all.setMode(mode);
    all.setVisibleRows(1 << 20);
    all.showFrame(0);
    return rowsOf(all);
}

}  // namespace tarvex::ui::test
