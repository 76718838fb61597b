#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <exception>
#include <functional>
#include <string_view>

namespace listtrim {

// The title of a program whose executable is `executablePath`: the file name
// up to its first ".", every character after the first in lower case.
QString ApplicationTitle(const QString& executablePath);

// The text the error box shows for an exception message given in UTF-8: the
// core's FailureText of it.
QString ErrorText(std::string_view message);

// The application object: the Qt application, set up for a German user, and
// the one place where a failure of a handler is caught and shown.
//
// Exactly one exists at a time; `Application` points to it while it lives.
class TApplication : public QApplication {
 public:
  // Shows the error box: `caption` and `text`, modal, until the user
  // closes it.
  using ErrorBox = std::function<void(const QString& caption, const QString& text)>;

  // Sets German as the default locale and loads Qt's German translations so
  // the dialogs Qt draws speak German. The title comes from the executable
  // the user started: `startedAs` when it is another than this one (which
  // then also names the application to the window system), else this one.
  TApplication(int& argc, char** argv, const QString& startedAs = QString());
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // Runs the message loop until the main form closes; returns the exit code.
  int Run();

  // Runs `handler` and shows any exception it lets out in the error box,
  // except StepCancelled, which the user asked for; afterwards the program
  // simply carries on. Every event handler runs
  // through here, so nothing is ever thrown into Qt's event loop, which
  // cannot pass exceptions on.
  void CallHandler(const std::function<void()>& handler);

  // Runs `(form->*handler)(button)` through CallHandler on every click of
  // `button`, the button being the handler's sender.
  template <class Form>
  void Bind(QAbstractButton* button, Form* form, void (Form::*handler)(QObject* Sender)) {
    QObject::connect(button, &QAbstractButton::clicked, form, [this, button, form, handler] {
      CallHandler([button, form, handler] { (form->*handler)(button); });
    });
  }

  // Shows `error` in the error box: the title as caption, the core's
  // FailureText of it as text.
  void ShowException(const std::exception& error);

  // Replaces the error box, so that tests can see what it would show without
  // a modal box blocking them; returns the one replaced.
  ErrorBox SetErrorBox(ErrorBox errorBox);

 private:
  QString title_;
  QTranslator qtTranslator_;
  ErrorBox errorBox_;
};

// The application object, or null while there is none.
extern TApplication* Application;

}  // namespace listtrim
