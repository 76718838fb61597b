#include "app/main_form.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  listtrim::TApplication application(argc, argv);
  listtrim::TForm1 form1;
  form1.show();
  return application.Run();
}
