/*
 * Ties the origin shadow to session checkpoints: keeping records the shadow's state for the
 * session's bytes, and the returned put-back restores it against a resumed session's bytes.
 */
#include "editing/shadow_at_key_waits.h"

#include <memory>

namespace editing {

launch::HostKeep keptWithCheckpoints(origins::OriginShadow& shadow) {
    return [&shadow](const editor::Session& s) -> launch::HostPutBack {
        auto kept = std::make_shared<const origins::OriginShadow::Kept>(shadow.keep(s.ds.bytes));
        return [&shadow, kept](const editor::Session& back) { shadow.putBack(*kept, back.ds.bytes); };
    };
}

}  // namespace editing
