// The page of tolp report: the template of the R package (inst/report:
// report.html with the style sheet and script it names), plotly.js
// deflated and base64-encoded, and the data as inline JSON, put together as
// R's report_page() does (R/report-page.R).
#ifndef TOLP_CLI_REPORT_PAGE_H
#define TOLP_CLI_REPORT_PAGE_H

#include <string>

namespace tolp_cli {

// Where the page's parts are: `template_dir` holds report.html, report.css
// and report.js; `plotly_js` is plotly.js itself.
struct ReportAssetPaths {
  std::string template_dir;
  std::string plotly_js;
};

// The paths given (empty: not given), else those of the environment
// (TOLP_REPORT_DIR, TOLP_PLOTLY_JS), else those found when the program
// was built. Throws an OpenError that says what to install or pass when
// one is missing.
ReportAssetPaths find_report_assets(const std::string& template_dir, const std::string& plotly_js);

// The page's text; `data` is the JSON text of write_report_data().
std::string report_page(const ReportAssetPaths& assets, const std::string& title,
                        const std::string& data);

}  // namespace tolp_cli

#endif
