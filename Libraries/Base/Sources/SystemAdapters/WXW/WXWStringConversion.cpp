// The toolkit side of StringService: its strings hold wide text as it is.
#include <wx/string.h>

#include "System/StringService.h"

void StringService::Native_to_Toolkit(const std::wstring& text, wxString& out)
{
    out = wxString(text);
}
