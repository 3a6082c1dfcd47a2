/*
 * Turns the arguments into settings and an ordered list of actions, driven by kOptions (each
 * option's name, value and help) and kActions (which options are actions and what they do with
 * files). parse splits each argument into a name and a value, taken after '=' or from the next
 * argument. It passes them to apply, which checks the value and stores it in a member or appends
 * an Action; parse reads --diff and --history itself. After the last argument parse checks how the
 * options combine, leaving the first complaint in m_error. The program's own path must not be
 * among the arguments, since anything not starting with "--", apart from -h, is refused.
 */
#include "app/cli/CommandLine.h"

#include <QDate>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace {

// Each option's identity; kOptions and kActions point at options through it, and apply receives it
// as an int and casts it back.
enum Target
{
    TargetHelp,
    TargetVersion,
    TargetLanguage,
    TargetHeadless,
    TargetProfile,
    TargetInstrument,
    TargetConfig,
    TargetLog,
    TargetPlugin,
    TargetFaults,
    TargetStick,
    TargetOutput,
    TargetSerial,
    TargetUser,
    TargetScreenSize,
    TargetSessionReport,
    TargetConfirm,
    TargetListProfiles,
    TargetExport,
    TargetImport,
    TargetLoadFromStick,
    TargetPreview,
    TargetSet,
    TargetPrint,
    TargetPrintInfo,
    TargetVlfSetPoint,
    TargetPress,
    TargetType,
    TargetRevert,
    TargetDiff,
    TargetScreenshots,
    TargetCheckWindow,
    TargetRecords,
    TargetLimits,
    TargetIngest,
    TargetIngestJournal,
    TargetDate,
    TargetHistory,
    TargetDrift,
    TargetHistoryCsv,
    TargetIntervalMonths
};

// One option: its name without the leading dashes, the name of its value for --help and the
// messages, and its help line.
struct OptionRow
{
    char const* name;
    char const* valueName; // null: the option takes no value
    Target target;
    char const* help;
};

// Rows appear in --help in this order; findOption takes the first row whose name matches, so names
// must differ.
constexpr OptionRow kOptions[] = {
    {"help", nullptr, TargetHelp, "Show this help and exit (also -h)."},
    {"version", nullptr, TargetVersion, "Show the program's version and exit."},
    {"language", "CODE", TargetLanguage,
        "Language of the module and the window, e.g. de; en shows the texts untranslated. Default: the system's."},
    {"list-profiles", nullptr, TargetListProfiles, "List the simulated instruments, one per line, name first."},
    {"profile", "NAME", TargetProfile, "The simulated instrument (default: the fullest general one)."},
    {"instrument", "FILE", TargetInstrument,
        "Node memory file (JSON); created from the profile when missing. Default: in the user's data folder."},
    {"config", "FILE", TargetConfig, "Configuration store file. Default: in the user's data folder."},
    {"log", "FILE", TargetLog, "Service log file. Default: in the user's data folder."},
    {"plugin", "FILE", TargetPlugin,
        "Plug-in file to load. Default: the one beside the program, else the installed one (see Files below)."},
    {"faults", "LIST", TargetFaults,
        "Faults of the simulated instrument, e.g. loss=0.5,short=0x1375,failwrites,latency=5,seed=3."},
    {"stick", "DIR", TargetStick,
        "Folder that plays the USB stick: calibration files to load, copies of PDF prints. Default: in the user's data "
        "folder."},
    {"output", "DIR", TargetOutput, "Folder every PDF print stays in. Default: in the user's data folder."},
    {"serial", "SN", TargetSerial,
        "Store the instrument's serial number in the configuration store before the start; for the history "
        "commands, the instrument they are about."},
    {"user", "NAME", TargetUser,
        "Who is named in the calibration session's journal and report. Default: the login name."},
    {"session-report", "FILE.pdf", TargetSessionReport,
        "After the run, the PDF report of its calibration session: identity, user, times, values as found and as "
        "left, the journal."},
    {"headless", nullptr, TargetHeadless,
        "Open no window; without actions, run the lifecycle once, print a summary and exit."},
    {"export", "FILE", TargetExport, "Poll every node and write the calibration document."},
    {"import", "FILE", TargetImport, "Load a calibration document through the module's load dialog (needs --confirm)."},
    {"load-from-stick", "FILE", TargetLoadFromStick,
        "As --import, but the way a person loads: Info, \"Load from USB-Stick\", FILE chosen on the stick."},
    {"preview", "FILE", TargetPreview,
        "What loading FILE from the stick would change (key, instrument, file) and, for a file the module would "
        "refuse, why; loads nothing. Status 0 when the module would take it."},
    {"confirm", "all|none", TargetConfirm, "Answer every load prompt with Confirm (all) or Skip (none)."},
    {"set", "KEY=VALUE", TargetSet, "Switch calibration on and write one value to its node (repeatable)."},
    {"print", "FILE.pdf", TargetPrint, "Save the service print as a PDF file."},
    {"print-info", nullptr, TargetPrintInfo,
        "Open Info and press its PDF print button: the PDF stays in the output folder, a copy goes on the stick."},
    {"vlf-unom", "SWITCH", TargetVlfSetPoint,
        "Bring HV up, open the VLF dialog, turn SWITCH on (e.g. \"Enable U-nom Gain\") and press its U-nom button."},
    {"press", "MENU/BUTTON", TargetPress,
        "Switch calibration on, open MENU's dialog and press its BUTTON, e.g. \"ISO/Start\"."},
    {"revert", nullptr, TargetRevert,
        "Write the values found when this run's calibration session opened back through the module's load path."},
    {"diff", "A.xml B.xml", TargetDiff,
        "Compare two calibration documents: every key that differs, in parameter order; status 0 same, 1 different, "
        "2 unreadable."},
    {"type", "MENU/FIELD=NUMBER", TargetType,
        "Switch calibration on, open MENU's dialog and type NUMBER into FIELD as a person would."},
    {"screenshots", "DIR", TargetScreenshots,
        "PNG images of the window, the service menu, every dialog of the instrument (numbered in the menu's order, "
        "named after the button that opens it), the stick chooser and the Session panel."},
    {"screen-size", "WxH", TargetScreenSize,
        "Lay the window out for a screen of this size, e.g. 1024x600 (a small touch screen); --screenshots and "
        "--check-window then show the window at that size. Default: the display's."},
    {"check-window", nullptr, TargetCheckWindow,
        "Open the window on the display (not headless), take the tour of --screenshots and check that the window, "
        "every dialog and panel and their buttons lie inside the screen; press Escape in each dialog of the service "
        "menu and check that it closes and writes nothing to a node. Every fault is told; status 1 when there is "
        "one."},
    {"records", "LOCATION", TargetRecords,
        "The calibration history: a file (SQLite), postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DB or "
        "\"host=... dbname=...\" (PostgreSQL). Every calibration session is stored in it when it closes. Default: "
        "records.sqlite in the user's data folder."},
    {"limits", "FILE", TargetLimits,
        "How far each constant may move between two calibrations: a JSON object {\"KEY\": {\"warning\": N, "
        "\"action\": N}} or INI groups [KEY] with warning=N and action=N. --drift, --history SN and the session "
        "report mark a step beyond a band. A file that cannot be read or is malformed: status 1."},
    {"ingest", "FILE.xml", TargetIngest,
        "Store a calibration document an instrument exported (repeatable) as a calibration of --serial SN (needed) "
        "on --date (default: the file's date) by --user. The same document given again is not stored twice."},
    {"ingest-journal", "FILE.jsonl", TargetIngestJournal,
        "Store the calibration session of an earlier session journal (repeatable); --serial SN names the instrument "
        "of a journal that has no serial number. The same journal given again is not stored twice."},
    {"date", "YYYY-MM-DD", TargetDate, "The date of the calibration --ingest stores."},
    {"history", "[SN]", TargetHistory,
        "Without SN: every instrument in the history, one line each: serial number, profile, last calibration, due "
        "date and \"due\" (within a month) or \"overdue\". With SN: each calibration of that instrument, oldest "
        "first: start, kind (session or document), user, number of values, the keys changed in it (found differs "
        "from left) and, with --limits, the keys whose step since the calibration before passes a band."},
    {"drift", "KEY", TargetDrift,
        "One constant of --serial SN at each calibration, oldest first: start, kind, the value found and left, the "
        "step of the value left since the calibration before and, with --limits, \"warning\" or \"action\" on a step "
        "beyond that band."},
    {"history-csv", "FILE", TargetHistoryCsv,
        "Write every value of every calibration in the history into FILE, one row each (CSV with a header line)."},
    {"interval-months", "N", TargetIntervalMonths,
        "Calibrate --serial SN every N months (1 to 120) from now on; the default is 12."},
};

// Where the installed files are, for --help.
struct FileRow
{
    char const* place;
    char const* help;
};

// The help texts are joined with the build's path macros at compile time; the places are printed
// as they stand.
constexpr FileRow kFiles[] = {
    {".", "a plug-in " LONCAL_PLUGIN_FILE " here comes first (the build folder)"},
    {LONCAL_PLUGIN_RELATIVE_DIR "/", "the installed plug-in " LONCAL_PLUGIN_FILE " and the host library liblonhost.so"},
    {LONCAL_TRANSLATIONS_RELATIVE_DIR "/", "loncal_CODE.qm, the translations --language loads"},
    {LONCAL_INSTALL_DOCDIR "/", "README.md, docs/, copyright"},
    {"~/.local/share/loncal-workbench/",
        "node memory, configuration, service log, stick, prints and the calibration history (records.sqlite), unless "
        "given"},
};

// What an action does with the file its argument names.
enum FileUse
{
    // Such an action takes no path, or its argument is not one; files() skips it.
    NoFile,
    Writes, // a file, or the folder the action names its files in
    Loads,
    LoadsFromStick // a name without a folder is a file on the stick
};

// Links an option to the Action kind it produces and to how that action uses its argument as a
// file.
struct ActionRow
{
    Target target;
    CommandLine::Action::Kind kind;
    FileUse file;
};

// Only the targets listed here become Actions; any other option is a setting. Each kind appears
// once, so files() finds one row per action.
constexpr ActionRow kActions[] = {
    {TargetListProfiles, CommandLine::Action::ListProfiles, NoFile},
    {TargetExport, CommandLine::Action::Export, Writes},
    {TargetImport, CommandLine::Action::Import, Loads},
    {TargetLoadFromStick, CommandLine::Action::LoadFromStick, LoadsFromStick},
    {TargetPreview, CommandLine::Action::Preview, LoadsFromStick},
    {TargetSet, CommandLine::Action::Set, NoFile},
    {TargetPrint, CommandLine::Action::Print, Writes},
    {TargetPrintInfo, CommandLine::Action::PrintInfo, NoFile},
    {TargetVlfSetPoint, CommandLine::Action::VlfSetPoint, NoFile},
    {TargetPress, CommandLine::Action::Press, NoFile},
    {TargetType, CommandLine::Action::Type, NoFile},
    {TargetRevert, CommandLine::Action::Revert, NoFile},
    {TargetScreenshots, CommandLine::Action::Screenshots, Writes},
    {TargetCheckWindow, CommandLine::Action::CheckWindow, NoFile},
};

// Looks the name up without its dashes, e.g. "set" for --set=A=1; an unknown name gives null.
OptionRow const* findOption(QString const& name)
{
    for (OptionRow const& row : kOptions) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// Gives "--name" for a target, as files() reports it; empty when no row has that target.
QString optionName(Target target)
{
    for (OptionRow const& row : kOptions) {
        if (row.target == target)
            return QStringLiteral("--") + QLatin1String(row.name);
    }
    return QString();
}

} // namespace

// Stops at the first bad argument or combination, with its message in m_error; members set before
// that stay set.
bool CommandLine::parse(QStringList const& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        // -h is the only short form accepted.
        if (argument == QLatin1String("-h"))
            argument = QStringLiteral("--help");
        if (!argument.startsWith(QLatin1String("--"))) {
            m_error = QStringLiteral("unexpected argument '%1' (see --help)").arg(argument);
            return false;
        }
        QString name = argument.mid(2);
        QString value;
        bool inlineValue = false;
        // The first '=' splits, so "--set=KEY=VALUE" gives name "set" and value "KEY=VALUE";
        // "--user=" gives an empty inline value, which apply then refuses.
        int const equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            inlineValue = true;
        }
        OptionRow const* row = findOption(name);
        if (row == nullptr) {
            m_error = QStringLiteral("unknown option '--%1' (see --help)").arg(name);
            return false;
        }
        // A flag given any inline value, even an empty one as in "--headless=", is refused here
        // rather than ignored.
        if (row->valueName == nullptr && inlineValue) {
            m_error = QStringLiteral("--%1 takes no value").arg(name);
            return false;
        }
        // The one option with two values.
        if (row->target == TargetDiff) {
            // Both files are taken as they stand, even if they start with "--". With arguments
            // "--diff a.xml b.xml", i is 0 and 0 + 2 < 3 passes. --diff never reaches apply.
            if (inlineValue || i + 2 >= arguments.size()) {
                m_error = QStringLiteral("--diff needs two files: --diff A.xml B.xml");
                return false;
            }
            m_diff = QStringList{arguments.at(i + 1), arguments.at(i + 2)};
            i += 2;
            continue;
        }
        // The one option whose value may be left out: a next argument that is no option is its value.
        if (row->target == TargetHistory) {
            // --history followed by another option or by nothing lists every instrument, with an
            // empty serial; a serial that starts with "--" has to be given inline.
            if (!inlineValue && i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                value = arguments.at(++i);
            else if (inlineValue && value.isEmpty()) {
                m_error = tr("--history= needs a serial number; --history alone lists every instrument");
                return false;
            }
            m_history = true;
            m_historySerial = value;
            continue;
        }
        // The next argument is the value even if it looks like an option: "--user --headless"
        // names the user "--headless".
        if (row->valueName != nullptr && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                m_error = QStringLiteral("--%1 needs %2").arg(name, QLatin1String(row->valueName));
                return false;
            }
            value = arguments.at(++i);
        }
        // apply stores a setting or appends an Action, so actions keep the order they were given
        // in.
        if (!apply(row->target, value))
            return false;
    }

    // Combinations are checked only after every argument is read, since the options may come in
    // any order.
    if (!checkHistory())
        return false;

    bool importing = false;
    for (Action const& action : qAsConst(m_actions))
        importing = importing || action.kind == Action::Import || action.kind == Action::LoadFromStick;
    if (importing && m_confirm.isEmpty()) {
        m_error = QStringLiteral("--import and --load-from-stick need --confirm all or --confirm none");
        return false;
    }
    // Settings such as --profile may still come with --diff; only actions and --session-report are
    // refused.
    if (!m_diff.isEmpty() && (!m_actions.isEmpty() || !m_sessionReport.isEmpty())) {
        m_error = QStringLiteral("--diff compares two files and runs no other action");
        return false;
    }
    // --preview is not counted as a load here, so --confirm given with only --preview is refused.
    if (!importing && !m_confirm.isEmpty()) {
        m_error = QStringLiteral("--confirm answers the prompts of a load, and none is given");
        return false;
    }
    return true;
}

// option is a Target passed as an int. Settings return from the switch; --set, --press and --type
// are checked first, then, like every action, fall through to the kActions lookup.
bool CommandLine::apply(int option, QString const& value)
{
    auto const target = static_cast<Target>(option);
    // The flags take no value, so theirs is empty; every other option must have one, except
    // --drift, whose KEY may be empty while m_driftGiven still records it. --diff and --history
    // are handled in parse and never get here.
    if (target != TargetHelp && target != TargetVersion && target != TargetHeadless && target != TargetListProfiles
        && target != TargetPrintInfo && target != TargetRevert && target != TargetCheckWindow && target != TargetDrift
        && value.isEmpty()) {
        m_error = QStringLiteral("an option was given an empty value (see --help)");
        return false;
    }
    switch (target) {
    case TargetHelp:
        m_help = true;
        return true;
    case TargetVersion:
        m_version = true;
        return true;
    case TargetLanguage:
        m_language = value;
        return true;
    case TargetHeadless:
        m_headless = true;
        return true;
    case TargetProfile:
        m_profile = value;
        return true;
    case TargetInstrument:
        m_instrument = value;
        return true;
    case TargetConfig:
        m_config = value;
        return true;
    case TargetLog:
        m_log = value;
        return true;
    case TargetPlugin:
        m_plugin = value;
        return true;
    case TargetFaults:
        m_faults = value;
        return true;
    case TargetStick:
        m_stick = value;
        return true;
    case TargetOutput:
        m_output = value;
        return true;
    case TargetSerial:
        m_serial = value;
        return true;
    case TargetUser:
        m_user = value;
        return true;
    // Each side has three to five digits without a leading zero, so 100 to 99999 pixels:
    // "1024x600" gives QSize(1024, 600), while "800x0600" and "99x600" are refused.
    case TargetScreenSize: {
        QRegularExpressionMatch const size
            = QRegularExpression(QStringLiteral("^([1-9][0-9]{2,4})x([1-9][0-9]{2,4})$")).match(value);
        if (!size.hasMatch()) {
            m_error = QStringLiteral("--screen-size takes WIDTHxHEIGHT in pixels, e.g. 1024x600, not '%1'").arg(value);
            return false;
        }
        m_screenSize = QSize(size.captured(1).toInt(), size.captured(2).toInt());
        return true;
    }
    case TargetSessionReport:
        m_sessionReport = value;
        return true;
    case TargetConfirm:
        if (value != QLatin1String("all") && value != QLatin1String("none")) {
            m_error = QStringLiteral("--confirm takes 'all' or 'none', not '%1'").arg(value);
            return false;
        }
        m_confirm = value;
        return true;
    case TargetRecords: {
        QString error;
        // RecordsLocation::parse writes the location and its own message; that message is passed
        // on unchanged.
        if (!RecordsLocation::parse(value, &m_records, &error)) {
            m_error = error;
            return false;
        }
        // Tells a parsed location apart from the default that records() supplies otherwise.
        m_recordsGiven = true;
        return true;
    }
    case TargetLimits:
        m_limits = value;
        return true;
    // Repeatable: each --ingest adds one file, in the order given.
    case TargetIngest:
        m_ingest.append(value);
        return true;
    case TargetIngestJournal:
        m_ingestJournals.append(value);
        return true;
    case TargetDate:
        // QDate would take a single-digit month too; the documented form is the one accepted.
        m_date = QRegularExpression(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$")).match(value).hasMatch()
            ? QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))
            : QDate();
        // A date that matches the pattern but does not exist, e.g. 2025-02-30, gives an invalid
        // QDate and is refused too.
        if (!m_date.isValid()) {
            m_error = tr("--date takes a date as YYYY-MM-DD, e.g. 2025-03-04, not '%1'").arg(value);
            return false;
        }
        return true;
    case TargetDrift:
        m_drift = value;
        m_driftGiven = true;
        return true;
    case TargetHistoryCsv:
        m_historyCsv = value;
        return true;
    case TargetIntervalMonths: {
        bool whole = false;
        int const months = value.toInt(&whole);
        // A leading '+' is refused explicitly; "0", "abc" and anything above kMaxIntervalMonths
        // fail as well. A stored value is therefore at least 1, which hasHistoryCommands relies
        // on.
        if (!whole || months < 1 || months > kMaxIntervalMonths || value.startsWith(QLatin1Char('+'))) {
            m_error = tr("--interval-months takes a whole number of months from 1 to %1, not '%2'")
                          .arg(QString::number(kMaxIntervalMonths), value);
            return false;
        }
        m_intervalMonths = months;
        return true;
    }
    case TargetSet:
        // KEY must be non-empty: "=5" (index 0) and "5" (no '=') are refused, while "KEY=" passes
        // with an empty value.
        if (value.indexOf(QLatin1Char('=')) <= 0) {
            m_error = QStringLiteral("--set takes KEY=VALUE, not '%1'").arg(value);
            return false;
        }
        break;
    case TargetPress:
        // "ISO/Start" passes; "/Start" and "ISO/" are refused. Further slashes in the value are
        // not checked here.
        if (value.indexOf(QLatin1Char('/')) <= 0 || value.endsWith(QLatin1Char('/'))) {
            m_error = QStringLiteral("--press takes MENU/BUTTON, not '%1'").arg(value);
            return false;
        }
        break;
    case TargetType:
        // For "ISO/U=5" the '/' is at 3 and the '=' at 5 > 4, so it passes. "ISO/=5" puts the '='
        // at 4 and fails, as does an '=' before the '/'. NUMBER itself is not checked here.
        if (value.indexOf(QLatin1Char('/')) <= 0
            || value.indexOf(QLatin1Char('=')) <= value.indexOf(QLatin1Char('/')) + 1) {
            m_error = QStringLiteral("--type takes MENU/FIELD=NUMBER, not '%1'").arg(value);
            return false;
        }
        break;
    default:
        break;
    }
    // Settings reach this loop without a row and return true; an action's whole value becomes its
    // argument.
    for (ActionRow const& row : kActions) {
        if (row.target == target) {
            m_actions.append({row.kind, value});
            return true;
        }
    }
    return true;
}

RecordsLocation CommandLine::records() const
{
    // The default lies in the user's data folder, known once the application has its name.
    return m_recordsGiven ? m_records : RecordsLocation::defaultLocation();
}

bool CommandLine::hasHistoryCommands() const
{
    // True when any history option was given; apply stores a month count only when it is at least
    // 1.
    return !m_ingest.isEmpty() || !m_ingestJournals.isEmpty() || m_history || m_driftGiven || !m_historyCsv.isEmpty()
        || m_intervalMonths > 0;
}

// Checks the history commands against the rest of the line; the first failing check sets m_error
// and returns false.
bool CommandLine::checkHistory()
{
    auto const refuse = [this](QString const& message) {
        m_error = message;
        return false;
    };
    // --date is checked before the early return, so it is refused without --ingest even when no
    // other history command is given.
    if (m_date.isValid() && m_ingest.isEmpty())
        return refuse(tr("--date is the date of a document --ingest stores, and none is given"));
    if (!hasHistoryCommands())
        return true;
    // History commands work on the store alone, so any instrument action, --diff or
    // --session-report given beside them is refused.
    if (!m_actions.isEmpty() || !m_diff.isEmpty() || !m_sessionReport.isEmpty())
        return refuse(tr("--ingest, --ingest-journal, --history, --drift, --history-csv and --interval-months work on "
                         "the calibration history alone; give them without the instrument's actions"));
    if (!m_ingest.isEmpty() && m_serial.isEmpty())
        return refuse(tr("--ingest needs --serial SN: a calibration document does not name its instrument"));
    if (m_driftGiven && m_serial.isEmpty())
        return refuse(tr("--drift KEY needs --serial SN, the instrument whose constant it shows"));
    if (m_intervalMonths > 0 && m_serial.isEmpty())
        return refuse(tr("--interval-months N needs --serial SN, the instrument it is set for"));
    return true;
}

// No host is needed for history commands alone or for a line whose only actions are
// --list-profiles. A line without actions, whether it opens the window or runs the headless
// lifecycle, needs one.
bool CommandLine::needsHost() const
{
    if (hasHistoryCommands())
        return false;
    if (m_actions.isEmpty())
        return true;
    for (Action const& action : m_actions) {
        if (action.kind != Action::ListProfiles)
            return true;
    }
    return false;
}

bool CommandLine::needsDisplay() const
{
    // True only when --check-window is among the actions.
    return std::any_of(
        m_actions.cbegin(), m_actions.cend(), [](Action const& action) { return action.kind == Action::CheckWindow; });
}

// With written true, lists the files the run writes: --session-report, --history-csv and every
// Writes action. Otherwise lists the files it reads: --ingest files, journals, --limits, the
// records file when it is SQLite, and every Loads or LoadsFromStick action. The third field is
// true for an argument naming a file on the stick; the --diff files are not listed.
QList<CommandLine::FileArgument> CommandLine::files(bool written) const
{
    QList<FileArgument> files;
    if (written && !m_sessionReport.isEmpty())
        files.append({optionName(TargetSessionReport), m_sessionReport, false});
    if (written && !m_historyCsv.isEmpty())
        files.append({optionName(TargetHistoryCsv), m_historyCsv, false});
    if (!written) {
        for (QString const& file : m_ingest)
            files.append({optionName(TargetIngest), file, false});
        for (QString const& file : m_ingestJournals)
            files.append({optionName(TargetIngestJournal), file, false});
        if (!m_limits.isEmpty())
            files.append({optionName(TargetLimits), m_limits, false});
        RecordsLocation const store = records();
        // Only an SQLite store is a file; a PostgreSQL location is not listed.
        if (store.engine() == RecordsLocation::Engine::SQLite)
            files.append({optionName(TargetRecords), store.path(), false});
    }
    for (Action const& action : m_actions) {
        for (ActionRow const& row : kActions) {
            // (row.file == Writes) != written keeps written actions when written is true and
            // loaded ones when it is false; NoFile rows are never listed.
            if (row.kind != action.kind || row.file == NoFile || (row.file == Writes) != written)
                continue;
            files.append({optionName(row.target), action.argument, row.file == LoadsFromStick});
        }
    }
    return files;
}

QString CommandLine::helpText()
{
    QString text;
    QTextStream stream(&text);
    stream << "Usage: loncal-workbench [options]\n"
              "Runs the LON calibration plug-in on a simulated instrument. With a display and no\n"
              "action it opens the workbench window; actions run headless, in the order given,\n"
              "and the program exits (status 0 on success, 1 on failure, 2 on a bad command line).\n\n";
    for (OptionRow const& row : kOptions) {
        QString left = QStringLiteral("--") + QLatin1String(row.name);
        if (row.valueName != nullptr)
            left += QLatin1Char(' ') + QLatin1String(row.valueName);
        // Names are padded to 26 characters so the help texts line up; a longer name would push
        // its help to the right rather than be cut.
        stream << "  " << left.leftJustified(26) << ' ' << row.help << '\n';
    }
    stream << "\nThe history commands (--ingest, --ingest-journal, --interval-months, --history, --drift,\n"
              "--history-csv) need no instrument and run on their own, in that order. Every line they print\n"
              "names what it is about; tables have a header line, times carry their UTC offset. A store that\n"
              "cannot be opened or written, an unknown serial number or key: status 1.\n";
    stream << "\nFiles (relative paths start at the program's folder):\n";
    for (FileRow const& row : kFiles)
        stream << "  " << QString::fromLatin1(row.place).leftJustified(34) << ' ' << row.help << '\n';
    // QTextStream buffers its output, so it is flushed into text before text is returned.
    stream.flush();
    return text;
}
