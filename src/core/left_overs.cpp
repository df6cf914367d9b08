#include "core/left_overs.hpp"

#include <optional>

#include "common/lock_file.hpp"
#include "platform/files.hpp"

namespace murk {

void Clean_Lock_Files(Session& session) {
  for (const char* name :
       {"MURKPLAY.DAX", "MURKBACK.DAX", "MURKTIME.DAX", "MURKTALK.TXX", "MK-TRIM.TXX",
        "MURKHOL3.ANX", "MK-USAGE.TXX", "LAIRTEMP.$$X", "MURKHOL3.DAX", "MURKEDIT.CFX"})
    Unlock_File(session.locks, session.paths.Module(name));
  // Rewrites a killed node left half done, in both directories (the names are only ever ours).
  Remove_Left_Over_Temporaries(session.paths.program_dir);
  Remove_Left_Over_Lock_Files(session.paths.program_dir);
  if (!session.paths.lord_dir.empty()) {
    Remove_Left_Over_Temporaries(session.paths.lord_dir);
    Remove_Left_Over_Lock_Files(session.paths.lord_dir);
  }
  // A rebuild in progress on another node holds the temporary database's lock.
  if (std::optional<File_Lock> rebuild = Try_Lock_File(session.locks, session.paths.Temp_Db()))
    Delete_If_Present(session.paths.Temp_Db());
}

}  // namespace murk
