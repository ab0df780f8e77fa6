// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Access forms: a "database" layer with "use access form" = "yes" shows its hits' records in a
// form of an Access database, filtered to the hits' ids. Showing the form needs Access's
// automation server, which this system lacks: the form answers that Access is not present. The
// filter the form would be opened with is built here.

// The filter of the form: the id column in backquotes, then "=" and the one id, or " IN (", the
// ids joined by "," and ")". Text ids are put in double quotes (a double quote inside an id is
// doubled); numeric ids must each read as a number, else the condition is empty.
std::string AccessFilterCondition(const std::string& idColumn, const std::vector<std::string>& ids,
                                  bool textIds);

// One showing of a form. The password is never shown or logged.
class TaccForm {
public:
    TaccForm(std::string database, std::string form, std::string idColumn, std::vector<std::string> ids,
             std::string password);
    // Shows the form modally on the ids; false (saying why) when it cannot.
    bool Show(bool readOnly, bool addingAllowed);

    const std::string& Database() const { return m_database; }
    const std::string& Form() const { return m_form; }
    const std::string& FirstId() const { return m_firstId; }

private:
    std::string m_database;
    std::string m_form;
    std::string m_idColumn;
    std::vector<std::string> m_ids;
    std::string m_firstId;
    std::string m_password;
};

// The form of the database on the ids (the hit manager's database action); false when it was
// not shown.
bool OpenAccessForm(const std::string& database, const std::string& form, bool addingAllowed, bool readOnly,
                    const std::vector<std::string>& ids, const std::string& password,
                    const std::string& idColumn);
