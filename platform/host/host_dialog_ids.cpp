// The numbers of the controls that a layout file names by label: their
// order among the file's object ids (host_dialog.h, HOSTDLG_NAMED_ID).
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialog_internal.h"

namespace {

// The text of an XML attribute value with its five entities resolved.
std::string Unescape(const std::string& s) {
    // One pass, and what an entity gives is not read again: &amp;lt; comes out as &lt; and not as
    // a bare <.
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        bool done = false;
        if (s[i] == '&') {
            for (const auto& e : kEntities) {
                const size_t n = std::strlen(e.entity);
                if (s.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    // One less than the entity's length, because the loop's own ++i takes the last
                    // step.
                    i += n - 1;
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out += s[i];
    }
    return out;
}

// "c1037" passes; "c" alone and "c10a" do not. Finish in the model back end applies the same test,
// and the two must agree on which ids carry their own number.
bool IsNumberedId(const std::string& id) {
    if (id.size() < 2 || id[0] != 'c')
        return false;
    for (size_t i = 1; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9')
            return false;
    return true;
}

}  // namespace

// Scans the raw text in file order and counts ids on objects of whatever class, so a labelled
// container takes an index too. Adding or moving one shifts the numbers after it.
std::vector<std::string> host_detail::DlgNamedControls(int32_t templateId) {
    const std::string xml = DlgLayout(templateId);
    std::vector<std::string> names;
    size_t pos = 0;
    while ((pos = xml.find("<object", pos)) != std::string::npos) {
        const size_t end = xml.find('>', pos);
        if (end == std::string::npos)
            break;
        const std::string tag = xml.substr(pos, end - pos);
        // Moved on before the checks below, so that each continue resumes past this tag.
        pos = end;
        const size_t at = tag.find(" id=\"");
        if (at == std::string::npos)
            continue;
        const size_t from = at + 5;
        const size_t to = tag.find('"', from);
        if (to == std::string::npos)
            continue;
        const std::string id = Unescape(tag.substr(from, to - from));
        if (id != "dlg" && !IsNumberedId(id))
            names.push_back(id);
    }
    return names;
}

// The third name in the layout gives HOSTDLG_NAMED_ID + 2. If a name occurs twice, the first place
// counts.
int32_t HostDlg_ControlId(const HostDlg* dlg, const char* sjisName) {
    if (!HostDlg_IsOpen(dlg) || !sjisName)
        return -1;
    const std::string name = Host_SjisToUtf8(sjisName);
    const std::vector<std::string> names = host_detail::DlgNamedControls(HostDlg_TemplateOf(dlg));
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return HOSTDLG_NAMED_ID + (int32_t)i;
    return -1;
}
