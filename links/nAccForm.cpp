// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nAccForm.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "platform/AutomationServer.h"

#include <utility>

namespace {

constexpr const char* kAccessClass = "Access.Application";

// Doubling keeps a quote inside an id from ending the text early: a"b becomes "a""b".
std::string QuotedId(const std::string& id) {
    std::string text = "\"";
    for (char c : id) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

} // namespace

std::string AccessFilterCondition(const std::string& idColumn, const std::vector<std::string>& ids,
                                  bool textIds) {
    // Without ids there is no condition at all, rather than an empty list in brackets.
    if (ids.empty())
        return {};
    std::vector<std::string> values;
    for (const std::string& id : ids) {
        if (textIds) {
            values.push_back(QuotedId(id));
            continue;
        }
        double number = 0;
        const std::string trimmed = BasicTrimBlanks(id);
        // One id that is not a number empties the whole condition, not just its own place. The
        // trimmed text is used, not the parsed value, so the digits stay as written.
        if (!ParseReal(trimmed, number))
            return {};
        values.push_back(trimmed);
    }
    const std::string column = "`" + idColumn + "`";
    // The id 12 alone is compared with "="; 12 and 15 give the list (12,15).
    if (values.size() == 1)
        return column + "=" + values.front();
    std::string list;
    for (const std::string& value : values)
        list += (list.empty() ? "" : ",") + value;
    return column + " IN (" + list + ")";
}

TaccForm::TaccForm(std::string database, std::string form, std::string idColumn, std::vector<std::string> ids,
                   std::string password)
    : m_database(std::move(database)), m_form(std::move(form)), m_idColumn(std::move(idColumn)),
      m_ids(std::move(ids)), m_password(std::move(password)) {
    // Read from the member, because the parameter has already been moved from. It stays empty when
    // there are no ids.
    if (!m_ids.empty())
        m_firstId = m_ids.front();
}

bool TaccForm::Show(bool, bool) {
    // Opening, filtering and hosting the form are all done by Access's automation server; where
    // there is none the user learns why nothing opens.
    if (!platform::AutomationServerPresent(kAccessClass))
        ShowError("Microsoft Access is not present: the form \"" + m_form + "\" of " +
                  FileNameOf(m_database) + " cannot be shown.");
    return false;
}

// Both flags are of type bool and change places on the way to Show, which takes readOnly first; a
// mix-up would still compile. The id column likewise moves ahead of the ids and password for the
// constructor.
bool OpenAccessForm(const std::string& database, const std::string& form, bool addingAllowed, bool readOnly,
                    const std::vector<std::string>& ids, const std::string& password,
                    const std::string& idColumn) {
    TaccForm accessForm(database, form, idColumn, ids, password);
    return accessForm.Show(readOnly, addingAllowed);
}
