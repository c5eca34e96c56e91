#pragma once
// Print paging: lines per page and the prompt that asks for it.
#include "editor/session_state.h"

namespace paging {

inline constexpr int defaultLinesPerPage = 55;

// 55 lines per page, and the prompt "55 Print Lines/Page".
void setPagingDefaults(editor::Session& s);

}  // namespace paging
