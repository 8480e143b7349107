#pragma once
// Where the station lives: the program folder (read-only resources next to the
// executable) and the station folder (settings, macros, report layouts, data); a
// normalised text comparison, the dotted version text, and the seam to the report engine.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

class TGlobals
{
public:
    TGlobals() = default;

    // Folder of the running program, ending in "/".
    static QString ProgramFolder();
    // $PORTAVO_HOME when set, else ~/.local/share/Portavo; ends in "/".
    static QString SettingsFolder();
    static QString DataFolder();
    static QString SettingsFileName();
    static QString MacroFileName();
    // The compiled report layout file.
    static QString ReportsFileName();
    // Exports/ of the station folder, where reports and lists are written; made when
    // missing. Ends in "/".
    static QString ExportsFolder();
    // Where a file dialog starts: Folder when it is an existing folder, else the home
    // folder; never the program's working folder.
    static QString Dialog_Folder(const QString& Folder);

    // Equal after removing every character up to the blank and lower-casing by the
    // English rules.
    static bool SameTextNormalized(const QString& A, const QString& B);
    // 1002 with Groups 2 gives "10.0.2".
    static QString VersionText(int Groups, int64_t Value);

    // The report engine plugs in here: Compile writes the layout file from the report
    // design form. Without it a missing layout file cannot be built.
    static std::function<void(const QString& FileName)>& ReportCompiler();
    // Builds the layout file when it is missing; errors of the compiler pass on.
    static void CompileReportsIfMissing();
    // Empties the control's filled lines and loads the layout file into its models.
    template <class TReportControl>
    static void LoadReports(TReportControl& ReportControl)
    {
        ReportControl.Lines.Clear();
        ReportControl.LoadModelsFromFile(ReportsFileName());
    }
    // Adds a text element to a model line of the control's models: left, top, width and
    // height in screen pixels, text, alignment, brush colour, then the font (colour, size,
    // style and name, or a TFont). The element's index in the line, -1 when none was added.
    // The engine's Add_Label_Control for the control's type does the work.
    template <class TReportControl, class... TArgs>
    static int AddLabelControl(TReportControl& ReportControl, TArgs&&... Args)
    {
        return Add_Label_Control(ReportControl, std::forward<TArgs>(Args)...);
    }
};
