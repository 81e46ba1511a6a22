#pragma once
// The info level of an instcor run: 1 selects the long prompts,
// explanations and reports, any other value the short forms.
namespace instcor {
extern int information;
}
