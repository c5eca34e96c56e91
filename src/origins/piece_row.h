#pragma once
// For each byte of an image record, the piece of the file it stands for (or
// none), kept as runs: a record's bytes mostly stand for pieces that follow
// one another, a tab's blanks for one piece, and the blanks after its text
// for none. A run of them costs a few bytes where the pieces would cost four
// bytes each. Built a byte at a time; the same pieces always make the same runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace origins {

class PieceRow {
public:
    [[gnu::always_inline]] void push_back(std::int32_t piece) {
        if (!runs_.empty() && extends(runs_.back(), piece)) {
            ++size_;
            return;
        }
        runs_.push_back({piece, size_, 0});
        ++size_;
    }
    // n pieces rising by one from first on, as n push_backs would leave them.
    void pushRising(std::int32_t first, std::size_t n);
    std::int32_t operator[](std::size_t i) const;
    std::size_t size() const { return size_; }
    bool operator==(const PieceRow&) const = default;

    // Steps from run to run: reading a row in order costs no search.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int32_t*;
        using reference = std::int32_t;
        const_iterator(const PieceRow& row, std::size_t at) : row_(&row), at_(at) {}
        std::int32_t operator*() const {
            const Run& run = row_->runs_[run_];
            return run.first + run.step * static_cast<std::int32_t>(at_ - run.from);
        }
        const_iterator& operator++() {
            ++at_;
            if (run_ + 1 < row_->runs_.size() && at_ == row_->runs_[run_ + 1].from) ++run_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const PieceRow* row_;
        std::size_t at_;
        std::size_t run_ = 0;  // the run holding at_
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size_}; }

private:
    // From byte `from` on, up to the next run: first, first + step, first + 2 step, ...
    struct Run {
        std::int32_t first;
        std::uint16_t from;
        std::uint8_t step;  // 0 or 1
        bool operator==(const Run&) const = default;
    };
    // Whether the piece goes on the run (a run of one takes its step from it).
    [[gnu::always_inline]] bool extends(Run& run, std::int32_t piece) const {
        const int length = size_ - run.from;
        if (length == 1 && (piece == run.first || piece == run.first + 1))
            run.step = static_cast<std::uint8_t>(piece - run.first);
        return piece == run.first + run.step * length;
    }
    // The runs: the first few in place (most records hold their text and the
    // blanks after it), any more after them on the heap.
    class Runs {
    public:
        bool empty() const { return count_ == 0; }
        std::size_t size() const { return count_; }
        const Run& operator[](std::size_t k) const { return k < inlineRuns ? first_[k] : more_[k - inlineRuns]; }
        Run& back() { return count_ <= inlineRuns ? first_[count_ - 1] : more_.back(); }
        void push_back(const Run& run) {
            if (count_ < inlineRuns)
                first_[count_] = run;
            else
                more_.push_back(run);
            ++count_;
        }
        bool operator==(const Runs&) const = default;

    private:
        static constexpr std::size_t inlineRuns = 3;
        std::array<Run, inlineRuns> first_{};
        std::vector<Run> more_;
        std::uint16_t count_ = 0;
    };
    Runs runs_;
    std::uint16_t size_ = 0;
};

}  // namespace origins
