// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The action catalogue: the actions describe themselves through the dispatcher, and from their
// answers the program writes a text list (one line per category and action) and "codes.ini" in
// the configuration folder, whose sections the menus and the action dialogues read:
//   [titles]  code=title of every action;
//   [live], [vector], [mono bitmap], [colour bitmap]  code=title of the actions that apply there;
//   [Action N]  "params" (the count) and "param 1".. (the dialogue lines of action N).
// Users give actions titles of their own in "actions.ini" [Titles] "Action N".

// True, with the category's name in `TitleText`, when the code starts a category (a multiple of
// 100 in the table of categories); false with an empty `TitleText` otherwise.
bool ActionCategoryName(int32_t code);

// Writes the catalogue text file (replacing it whole) and rebuilds "codes.ini". False, with
// nothing written to the target, when the target cannot be written.
bool WriteActionCatalogue(const std::string& target);
// One action's line and its "codes.ini" entries, with the letters of `AppliesTo`.
void WriteCatalogueEntry(int32_t code, const std::string& title, std::string& lines);
// For the kind-6 answers: a dialogue line, and a key, of [Action N] of "codes.ini" for the action
// being catalogued.
void WriteDialogueSpecLine(const std::string& line);
void WriteCatalogueKey(const std::string& key, const std::string& value);

// Writes the parameter list of one action ("Last updated: " and the date, then its
// parameter lines) to the target; the surface action entry writes the lists of its own
// actions. False when it cannot be written, and for a code that no action has among the
// surface actions.
bool WriteActionParameterList(int32_t code, const std::string& target);

// The title to show for an action: the user's own from "actions.ini", else the action's, which
// is then written there for the user to edit. Also left in `TitleText`.
void UserActionTitle(int32_t code, std::string& title);

// "codes.ini" in the configuration folder.
std::string CatalogueIniPath();
