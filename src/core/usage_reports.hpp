#pragma once

#include <string>

#include "core/session.hpp"

// The three usage reports of what each player gained today: the file MK-USAGE.TXT and the
// on-screen version, and the sysop's REPORT command that writes and shows the file.
namespace murk {

void Write_Usage_File(Session& session);
void Show_Usage_Reports(Session& session);
// Shows a text file on the local console, a screen at a time.
void View_Text_File(Session& session, const std::string& path);
void Report_Command(Session& session);

}  // namespace murk
