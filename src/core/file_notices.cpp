/*
 * Logs a line about a file larger than its limit, and keeps the resolved paths already reported in
 * the session so that none is reported twice in a run.
 */
#include "core/file_notices.hpp"

#include <optional>

#include "common/file_limits.hpp"
#include "platform/files.hpp"

namespace murk {

void Tell_If_Past_Limit(Session& session, const std::string& path, std::size_t limit,
                        const std::string& what) {
  // Zero bytes are asked for because only file_size is needed; a file of exactly `limit` bytes is
  // not reported.
  const std::optional<File_Part> size = Read_File_Part(path, 0);
  if (!size || size->file_size <= limit) return;
  const std::string real = Resolve_Path(path);
  if (!session.told_past_limit.insert(real).second) return;
  session.log.Line(real + " holds " + std::to_string(size->file_size) +
                   " bytes, more than any real one (" + std::to_string(limit) +
                   " at most): " + what);
}

void Tell_If_Database_Past_Limit(Session& session) {
  Tell_If_Past_Limit(session, session.paths.Player_Db(), Player_Db_Limit,
                     "only its first " + std::to_string(Max_Player_Records) +
                         " records are read, and the day's rebuild leaves the others out");
}

}  // namespace murk
