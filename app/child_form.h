#pragma once
// The child form: inserts, changes or deletes the child record in the
// buffer, as GlobalRequest asks. Answers in GlobalResponse.
void Updatechild();
