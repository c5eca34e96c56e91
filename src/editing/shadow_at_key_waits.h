#pragma once
// The origin shadow in a run of the editor: brought up to date at each of the
// editor's key waits, and its origins kept beside each checkpoint of the
// session, to be put back when a run goes on from there.
#include "key_loop/key_loop.h"
#include "launch/checkpoints.h"
#include "origins/origin_shadow.h"

namespace editing {

class ShadowAtKeyWaits : public key_loop::SessionObserver {
public:
    explicit ShadowAtKeyWaits(origins::OriginShadow& shadow) : shadow_(shadow) {}
    void beforeKey(const editor::Session& s, editor::Cursor) override { shadow_.atKeyWait(s); }

private:
    origins::OriginShadow& shadow_;
};

launch::HostKeep keptWithCheckpoints(origins::OriginShadow& shadow);

}  // namespace editing
