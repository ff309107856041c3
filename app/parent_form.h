#pragma once
// The parent form: inserts, changes or deletes the parent record in the
// buffer, as GlobalRequest asks, and lists that parent's children on its
// "child" tab, maintained through the child form. Answers in GlobalResponse.
void UpdateFILE_Parent();
