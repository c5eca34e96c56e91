#pragma once
// Checks that the text image, the view and the cursor are as every key must leave them.
#include <optional>
#include <string>

#include "editor/session_state.h"
#include "key_loop/key_loop.h"

namespace key_loop {

// An empty string when all holds, else what is wrong.
std::string checkInvariants(const editor::Session& s, editor::Cursor cursor);

// Checks the invariants at every key wait of a session and keeps the first
// thing found wrong, with the number of its key wait (0: before the first key).
class InvariantWatch : public SessionObserver {
public:
    struct Violation {
        int keyWait;
        std::string fault;
    };
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override;
    int keyWaits() const { return keyWaits_; }
    const std::optional<Violation>& violation() const { return violation_; }

private:
    int keyWaits_ = 0;
    std::optional<Violation> violation_;
};

}  // namespace key_loop
