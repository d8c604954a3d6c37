/*
 * Turns failures into message text. RunGuarded runs a callable, catches each kind of exception the
 * conversion code throws, stores its text in *error and returns false. SystemErrorText and
 * FileFailure word a Windows error code, and FileFailure names the file.
 */
#include "KivIc/Conversion/ConvertErrors.h"

#include <exception>

#include "platform/afx/core/exceptions.h"
#include "platform/win32/errors.h"
#include "vomLib/Utility/vomException.h"
#include "vomLib/avilib/MovieException.h"

bool RunGuarded(const std::function<void()>& fn, std::string* error) {
    try {
        fn();
        return true;
    } catch (CException* e) {
        char text[512] = "";
        if (!e->GetErrorMessage(text, sizeof text) || text[0] == '\0')
            *error = "An unexpected error occurred.";
        else
            *error = text;
        // MFC exceptions are thrown by pointer, so the handler must free this one with Delete
        // after its text is taken.
        e->Delete();
    } catch (const CMovieException& e) {
        *error = e.m_message != nullptr ? e.m_message : "AVI Convert Failed.";
    } catch (const vomException& e) {
        *error = e.what();
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "An unexpected error occurred.";
    }
    return false;
}

std::string SystemErrorText(DWORD code) {
    if (code == 0)
        return std::string();
    const std::string text = kivic::win32::SystemMessageText(code);
    return text.empty() ? "system error " + std::to_string(code) : text;
}

std::string FileFailure(const std::string& what, const std::string& path, DWORD code) {
    // Code 0 falls back to the thread's last error. When that is 0 too, the cause is empty and the
    // text ends with a period, e.g. Cannot open "C:\a.avi".
    const std::string cause = SystemErrorText(code != 0 ? code : GetLastError());
    std::string text = what + " \"" + path + "\"";
    return cause.empty() ? text + "." : text + ": " + cause;
}
