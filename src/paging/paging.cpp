/*
 * Resets paging to 55 lines per page and its prompt.
 */
#include "paging/paging.h"

#include <cstring>

namespace paging {

void setPagingDefaults(editor::Session& s) {
    s.linesPerPage = defaultLinesPerPage;
    std::memcpy(s.pagingPrompt.data(), "55 Print Lines/Page", 20);
}

}  // namespace paging
