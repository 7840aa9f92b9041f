#pragma once

namespace app {
struct CommandLine;
}

namespace service {

// The exit statuses of an unattended run.
inline constexpr int kUnattendedOk = 0;
inline constexpr int kUnattendedFailed = 1;
inline constexpr int kUnattendedUsage = 2;

// "talirka [--home DIR] --backup FOLDER" and "talirka [--home DIR] --check": the backup and the
// data maintenance without a display, for a timer or cron. The connection comes from talirka.ini
// alone; messages and report lines go to standard error.
int runUnattended(int argc, char** argv, const app::CommandLine& cl);

} // namespace service
