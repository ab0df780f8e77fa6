// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The Approach link: a "simple program" layer whose "link-all" names an Approach document shows
// each hit's record in one of the document's forms, and the layer link settings list the forms
// and their columns. All of it is done by Approach's automation server; without it (as on this
// system) every service does nothing and answers false or an empty list.

bool ApproachPresent();
// The names of the document's forms; true when there is one.
bool ApproachForms(const std::string& documentFile, std::vector<std::string>& forms);
// The column names of the form's main table; true when there is one.
bool ApproachColumns(const std::string& documentFile, const std::string& form,
                     std::vector<std::string>& columns);
// Brings up the form at the first record whose column holds the value; true when one was found.
bool ApproachShowRecord(const std::string& documentFile, const std::string& form, const std::string& column,
                        const std::string& value);
